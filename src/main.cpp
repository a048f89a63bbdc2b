#include <cstdio>

int main() {
    std::fputs("levelizer: not built yet\n", stderr);
    return 1;
}
