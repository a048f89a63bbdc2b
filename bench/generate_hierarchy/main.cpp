// Writes a ragged parent-child hierarchy into a SQLite file for the benchmarks: the input table
// with blank-padded keys as CHAR columns deliver them, and an empty output table with the
// columns levelizer writes for the chosen level count and modes. The same seed gives the same
// file.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/Layout.h"
#include "common/Options.h"
#include "common/Random.h"
#include "common/Sqlite.h"
#include "generate_hierarchy/Shape.h"

namespace levelizer::bench {
namespace {

constexpr const char* kUsage =
    "usage: generate_hierarchy --file PATH --nodes N [--seed S] [--roots R] [--orphans O]\n"
    "       [--loops K] [--max-depth D] [--contexts C] [--two-part] [--no-descriptions]\n"
    "       [--chains K | --rings K] [--context-breaks]\n"
    "       [--levels L] [--key-width W] [--input-table Src] [--output-table Dst]\n";

// Turns the numbers of a Shape into column texts. It keeps a reference to the layout, which must
// outlive it.
class RowTexts {
public:
    RowTexts(const Layout& layout, std::int64_t nodes) : layout_(layout) {
        // At least seven digits, more when the node count needs them: 20,000,000 nodes give eight,
        // so a key takes nine characters with its prefix. Key and orphan numbers stay below the
        // node count and therefore fit.
        digits_ = std::max<int>(7, static_cast<int>(std::to_string(nodes).size()));
        if (1 + digits_ > layout.keyWidth) throw std::runtime_error("--key-width is too small");
    }

    // A key as a CHAR column holds it: the text, then blanks up to the declared width.
    std::string key(char prefix, std::int64_t number) const {
        // The number must not have more digits than digits_, or the subtraction below wraps
        // around. With seven digits, prefix N and number 42 give N0000042; the blanks are added
        // later by padded or part.
        std::string digits = std::to_string(number);
        std::string text(1, prefix);
        text.append(static_cast<std::size_t>(digits_) - digits.size(), '0');
        text += digits;
        return text;
    }
    std::string padded(std::string text, int width) const {
        // A text that is already as wide or wider is returned whole, never cut.
        if (static_cast<int>(text.size()) < width) text.append(width - text.size(), ' ');
        return text;
    }
    // N0000042 becomes N000 and 0042, each padded to the full key width. The key needs at least
    // four characters, since substr(4) throws on a shorter one.
    std::string part(const std::string& key, int which) const {
        // Two-part keys split the one-part text after its first four characters.
        return padded(which == 1 ? key.substr(0, 4) : key.substr(4), layout_.keyWidth);
    }
    std::string description(const std::string& key, Random& random) const {
        static const char* const kWords[] = {"sales", "north", "cost", "centre", "travel", "assets",
                                             "wages", "other", "tax",  "region", "group",  "stock"};
        const int width = layout_.descriptionWidth;
        // Picks a length from 14 up to one below the column width, so the width must be more than
        // 14.
        const int target =
            14 + static_cast<int>(random.below(static_cast<std::uint64_t>(width - 14)));
        std::string text = "Account " + key;
        while (static_cast<int>(text.size()) < target) {
            text += ' ';
            text += kWords[random.below(12)];
        }
        // Cuts the last word wherever the target falls, or even the key: at 14 characters "Account
        // N0000042" ends as "Account N00000".
        text.resize(static_cast<std::size_t>(target));
        // Some descriptions end in blanks: they are written back as they were read.
        if (random.below(7) == 0) text.replace(text.size() - 3, 3, "   ");
        return text;
    }
    std::string context(std::int32_t number) const {
        // Pads to three digits, so 7 becomes 007; a number above 999 keeps all its digits.
        std::string digits = std::to_string(number);
        digits.insert(0, digits.size() < 3 ? 3 - digits.size() : 0, '0');
        // A line break inside a context makes levelizer check that no lookup key of one
        // context is that of a record of another.
        return padded((contextBreaks ? "CT\r\n" : "CTX") + digits, layout_.contextWidth);
    }
    bool contextBreaks = false;

private:
    const Layout& layout_;
    int digits_ = 7;
};

// Reads and checks the request, builds the whole shape in memory, then writes both tables in one
// transaction.
int Generate(int argc, char** argv) {
    Options options(argc, argv);
    const std::string path = options.text("file", "");
    ShapeRequest request;
    request.nodes = options.number("nodes", 0);
    request.seed = static_cast<std::uint64_t>(options.number("seed", 1));
    request.roots = options.number("roots", 0);
    // -1 stands for "not given", so that an explicit 0 still means no orphans.
    request.orphans = options.number("orphans", -1);
    request.loops = options.number("loops", 0);
    request.maxDepth = static_cast<int>(options.number("max-depth", 12));
    request.contexts = static_cast<int>(options.number("contexts", 0));
    request.chains = options.number("chains", 0);
    request.rings = options.number("rings", 0);
    const bool contextBreaks = options.flag("context-breaks");
    Layout layout = ReadLayout(options);
    // The context column exists exactly when contexts were asked for; the table's columns and the
    // values bound per row both follow this.
    layout.contexts = request.contexts > 0;
    options.finish();
    if (path.empty() || request.nodes < 1 || !options.positional().empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // 10,000 nodes get 5 orphan keys, fewer than 2,000 get none. GenerateShape lowers the number
    // further if too few nodes lie below the roots.
    if (request.orphans < 0) request.orphans = request.nodes / 2000;
    if (request.chains > 0 && request.rings > 0) throw std::runtime_error("--chains or --rings");

    const auto start = std::chrono::steady_clock::now();
    const Shape shape = GenerateShape(request);
    RowTexts texts(layout, request.nodes);
    texts.contextBreaks = contextBreaks;
    // The descriptions draw from a generator of their own, so turning them off leaves the shape
    // for a seed unchanged.
    Random random(request.seed ^ 0xD1B54A32D192ED03ull);

    // The shape and key width were checked above, so a request rejected there leaves an existing
    // file alone. The result is ignored because there may be no file to remove.
    std::remove(path.c_str());
    Database db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec("PRAGMA journal_mode=OFF");
    db.exec("PRAGMA synchronous=OFF");
    db.exec("BEGIN");
    const auto inputColumns = InputColumns(layout);
    db.exec(CreateTableSql(layout.inputTable, inputColumns));
    db.exec(CreateTableSql(layout.outputTable, OutputColumns(layout)));

    // No column names are given, so the values below must be put in the order of InputColumns:
    // child, parent, description, context.
    std::string insert = "INSERT INTO " + QuoteName(layout.inputTable) + " VALUES (";
    for (std::size_t i = 0; i < inputColumns.size(); ++i) insert += i ? ",?" : "?";
    // Prepared only now because SQLite needs the table to exist.
    Statement statement(db, insert + ")");

    const std::string blanks(static_cast<std::size_t>(layout.keyWidth), ' ');
    const std::string filler(static_cast<std::size_t>(layout.keyWidth), '_');
    // Counts root rows only, so the three forms take turns among them: seven roots give three
    // nulls, two blank keys and two fillers.
    std::int64_t rootsSeen = 0;
    const std::size_t rows = shape.parent.size();
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string child = texts.key('N', shape.key[row]);
        const std::int64_t parent = shape.parent[row];
        std::string parentKey;
        if (parent >= 0) parentKey = texts.key('N', shape.key[parent]);
        // The X prefix keeps orphan keys apart from every row's N key. A parent of -2 gives orphan
        // 0, and -5 gives orphan 3.
        if (parent < Shape::kNoParent) parentKey = texts.key('X', -2 - parent);

        // Values are bound without a copy: they must live until the row is stepped.
        std::string values[6];
        // Six slots are enough for the widest row: two child parts, two parent parts, a
        // description and a context.
        int count = 0;
        bool nullAt[6] = {};
        // A null takes a slot as well, so the later values keep their parameter positions.
        auto put = [&](std::string value, bool isNull = false) {
            nullAt[count] = isNull;
            values[count++] = std::move(value);
        };
        // Roots take the three forms a missing parent has: null, blanks, the underscore filler.
        const int rootForm = parent == Shape::kNoParent ? static_cast<int>(rootsSeen++ % 3) : -1;
        if (layout.twoPart) {
            put(texts.part(child, 1));
            put(texts.part(child, 2));
            if (rootForm < 0) {
                put(texts.part(parentKey, 1));
                put(texts.part(parentKey, 2));
            } else {
                // A null root is null in both parts, while the filler stands in the first part
                // only and leaves the second blank.
                put(rootForm == 2 ? filler : blanks, rootForm == 0);
                put(blanks, rootForm == 0);
            }
        } else {
            put(texts.padded(child, layout.keyWidth));
            if (rootForm < 0) {
                put(texts.padded(parentKey, layout.keyWidth));
            } else {
                put(rootForm == 2 ? filler : blanks, rootForm == 0);
            }
        }
        if (layout.descriptions) put(texts.description(child, random));
        if (layout.contexts) put(texts.context(shape.context[row]));

        for (int i = 0; i < count; ++i) {
            // SQLite keeps bindings across a reset, so a null is bound explicitly rather than left
            // out. Parameters count from 1, the slots from 0.
            if (nullAt[i]) {
                sqlite3_bind_null(statement.get(), i + 1);
            } else {
                statement.bindStatic(i + 1, values[i]);
            }
        }
        statement.step();
        statement.reset();
    }
    db.exec("COMMIT");

    // Covers building the shape as well as writing and committing the rows.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The depth printed is the requested limit, not one measured from the rows. The second line
    // gives the switches for running levelizer on this file, with /d and /t only when those
    // columns exist.
    std::cout << "generated " << rows << " rows (" << shape.roots << " roots, " << shape.orphans
              << " orphan keys, " << shape.loopNodes << " nodes on " << request.loops
              << " rings, depth up to " << request.maxDepth << ") into " << path << " in "
              << seconds << " s\n"
              << "levelizer switches: /i " << layout.inputTable << " /o " << layout.outputTable
              << " /n True /l " << layout.levels << " /c " << layout.childSetting() << " /p "
              << layout.parentSetting() << (layout.descriptions ? " /d " + layout.description : "")
              << (layout.contexts ? " /t " + layout.context : "") << " /S sqlite /D " << path
              << " /T True\n";
    return 0;
}

}  // namespace
}  // namespace levelizer::bench

int main(int argc, char** argv) {
    try {
        return levelizer::bench::Generate(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "generate_hierarchy: " << e.what() << "\n";
        return 1;
    }
}
