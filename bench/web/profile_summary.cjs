// Where a page's JavaScript and WebAssembly spent their samples (not a test:
// it prints): a .cpuprofile from bench/web/slow_phone_bench.cjs
// (OXYRA_BENCH_PROFILE), the functions by self time and by the time of the
// calls they made (inclusive, each function counted once a sample).
//
//   node bench/web/profile_summary.cjs PROFILE.cpuprofile [FUNCTIONS_SHOWN]
'use strict';
const fs = require('fs');

const [file, shownText] = process.argv.slice(2);
const shown = Number(shownText || 25);
const profile = JSON.parse(fs.readFileSync(file, 'utf8'));
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
const label = (n) => n.callFrame.functionName || `(anonymous ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber})`;

const self = new Map();
const inclusive = new Map();
let total = 0;
profile.samples.forEach((id, i) => {
  const dt = (profile.timeDeltas[i + 1] || 0) / 1000;  // ms until the next sample
  total += dt;
  const node = byId.get(id);
  self.set(label(node), (self.get(label(node)) || 0) + dt);
  const seen = new Set();
  for (let at = id; at !== undefined; at = parent.get(at)) {
    const name = label(byId.get(at));
    if (seen.has(name)) continue;
    seen.add(name);
    inclusive.set(name, (inclusive.get(name) || 0) + dt);
  }
});
console.log(`${file}: ${total.toFixed(0)} ms sampled`);
const top = (m) => [...m].sort((a, b) => b[1] - a[1]).slice(0, shown);
for (const [title, m] of [['self', self], ['inclusive', inclusive]]) {
  console.log(`${title}:`);
  for (const [name, ms] of top(m))
    console.log(`  ${ms.toFixed(1).padStart(8)} ms ${((100 * ms) / total).toFixed(1).padStart(5)} %  ${name}`);
}
