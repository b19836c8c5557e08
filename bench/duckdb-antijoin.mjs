// The peer of the address-mode filter: DuckDB's exact anti-join, letter case folded.
//   node duckdb-antijoin.mjs LIST SUPPRESSION OUT
// Each file is read as one VARCHAR column (no header, no quoting); the list's lines that no line
// of the suppression list equals, lower() aside, go to OUT. DuckDB is the npm package
// @duckdb/node-api, installed by filter-modes.sh into bench/node (ignored by git).
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, 'node', 'package.json'));
const { DuckDBInstance } = require('@duckdb/node-api');

const [list, sup, out] = process.argv.slice(2);
const quote = (s) => "'" + s.replaceAll("'", "''") + "'";
const table = (file) =>
  `read_csv(${quote(file)}, columns={'line': 'VARCHAR'}, header=false, delim='\\x01', quote='', escape='', ` +
  `auto_detect=false, strict_mode=false)`;
const instance = await DuckDBInstance.create(':memory:');
const db = await instance.connect();
await db.run(`CREATE VIEW list AS SELECT line FROM ${table(list)}`);
await db.run(`CREATE VIEW sup AS SELECT line FROM ${table(sup)}`);
await db.run(
  `COPY (SELECT l.line FROM list l ANTI JOIN sup s ON lower(l.line) = lower(s.line)) TO ${quote(out)} ` +
    `(HEADER false, QUOTE '', DELIMITER '\\x01')`
);
