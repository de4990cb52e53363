// Reads a LAS file with the npm registry's copc package (its LAS 1.4 header,
// variable length records and point records), independently of Tarnwick,
// and prints what it found as one JSON object: the header, the WKT record's
// text, and every point as [x, y, z, classification, return number, number
// of returns], x, y and z as the reader scales them.
//   node read_las.js FILE.las
'use strict';
const fs = require('fs');
const { Las } = require('copc');

(async () => {
  const bytes = new Uint8Array(fs.readFileSync(process.argv[2]));
  const header = Las.Header.parse(bytes);
  const vlrs = await Las.Vlr.walk(async (begin, end) => bytes.slice(begin, end), header);
  const wktRecord = Las.Vlr.find(vlrs, 'LASF_Projection', 2112);
  const wkt = wktRecord
    ? Buffer.from(bytes.slice(wktRecord.contentOffset, wktRecord.contentOffset + wktRecord.contentLength))
        .toString('latin1').replace(/\0+$/, '')
    : null;
  const start = header.pointDataOffset;
  const view = Las.View.create(bytes.slice(start, start + header.pointCount * header.pointDataRecordLength), header);
  const get = ['X', 'Y', 'Z', 'Classification', 'ReturnNumber', 'NumberOfReturns'].map((name) => view.getter(name));
  const points = [];
  for (let i = 0; i < view.pointCount; ++i) points.push(get.map((g) => g(i)));
  const plain = (key, value) => (typeof value === 'bigint' ? Number(value) : value);
  process.stdout.write(JSON.stringify({ header, wkt, vlrCount: vlrs.length, points }, plain) + '\n');
})().catch((error) => {
  process.stderr.write(String(error) + '\n');
  process.exit(1);
});
