// Runs the recursive CTE in DuckDB on a source exported as CSV and prints one JSON object: the
// seconds of the INSERT ... SELECT alone, the rows it wrote, and the output rows of the sample
// keys, so that bench/run_benchmarks can compare them with levelizer's.
//
// usage: node duckdb_cte.mjs SOURCE.csv STATEMENT.sql THREADS SAMPLE.csv OUTPUT-COLUMNS
// OUTPUT-COLUMNS: the output table's column names, comma separated (all stored as text).
import { readFileSync } from 'node:fs';
import { DuckDBInstance } from '@duckdb/node-api';

const [source, statementFile, threads, sample, columns] = process.argv.slice(2);
if (!columns) {
  console.error('usage: node duckdb_cte.mjs SOURCE.csv STATEMENT.sql THREADS SAMPLE.csv COLUMNS');
  process.exit(2);
}
const quoteText = (text) => `'${text.replaceAll("'", "''")}'`;
const quoteName = (name) => `"${name.replaceAll('"', '""')}"`;

const instance = await DuckDBInstance.create(':memory:', { threads: String(threads) });
const connection = await instance.connect();
// Every value as text, an empty quoted field as the empty text and an unquoted one as null,
// as the source holds them.
await connection.run(
  `CREATE TABLE "Src" AS SELECT * FROM read_csv(${quoteText(source)}, header = true, ` +
    `all_varchar = true, allow_quoted_nulls = false)`);
await connection.run(
  `CREATE TABLE "Dst" (${columns.split(',').map((c) => `${quoteName(c)} VARCHAR`).join(', ')})`);

const started = performance.now();
await connection.run(readFileSync(statementFile, 'utf8'));
const seconds = (performance.now() - started) / 1000;

const count = (await connection.runAndReadAll('SELECT COUNT(*) FROM "Dst"')).getRows()[0][0];
const rows = (
  await connection.runAndReadAll(
    `SELECT * FROM "Dst" WHERE "Code" IN (SELECT k FROM read_csv(${quoteText(sample)}, ` +
      `header = false, columns = {'k': 'VARCHAR'}))`)
).getRows();
console.log(JSON.stringify({ measure: 'duckdb', threads: Number(threads), seconds,
                             rows: Number(count), sample: rows }));
