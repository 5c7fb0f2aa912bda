// What a Chromium trace's threads spent their time on (not a test: it
// prints). For each thread of the renderer, the GPU process and the display
// compositor: its busy time (top-level events) and the events that took the
// most of it, both inclusive and self time (less the events nested inside),
// in ms over the trace and per display frame (BeginMainFrame events of the
// renderer's main thread).
//
//   node bench/web/trace_summary.cjs TRACE.json [EVENTS_SHOWN]
'use strict';
const fs = require('fs');

const [file, shownText] = process.argv.slice(2);
const shown = Number(shownText || 12);
const raw = JSON.parse(fs.readFileSync(file, 'utf8'));
const events = Array.isArray(raw) ? raw : raw.traceEvents;

const threadName = new Map();
const processName = new Map();
for (const e of events) {
  if (e.ph !== 'M') continue;
  if (e.name === 'thread_name') threadName.set(`${e.pid}:${e.tid}`, e.args.name);
  if (e.name === 'process_name') processName.set(e.pid, e.args.name);
}

// Complete spans per thread, from X events and B/E pairs.
const spans = new Map();
const open = new Map();
for (const e of events) {
  const key = `${e.pid}:${e.tid}`;
  if (!spans.has(key)) spans.set(key, []);
  if (e.ph === 'X' && typeof e.dur === 'number') spans.get(key).push({ name: e.name, ts: e.ts, end: e.ts + e.dur });
  else if (e.ph === 'B') {
    if (!open.has(key)) open.set(key, []);
    open.get(key).push(e);
  } else if (e.ph === 'E') {
    const b = open.get(key) && open.get(key).pop();
    if (b) spans.get(key).push({ name: b.name, ts: b.ts, end: e.ts });
  }
}

const WANTED = /CrRendererMain|Compositor|VizCompositorThread|CrGpuMain|GpuMain|Chrome_InProcGpuThread/;
let frames = 0;
for (const [key, list] of spans)
  if (/CrRendererMain/.test(threadName.get(key) || ''))
    frames = Math.max(frames, list.filter((s) => s.name === 'ProxyMain::BeginMainFrame').length);
const all = events.filter((e) => typeof e.ts === 'number' && e.ph !== 'M');
const span = (Math.max(...all.map((e) => e.ts + (e.dur || 0))) - Math.min(...all.map((e) => e.ts))) / 1000;
console.log(`trace ${file}: ${span.toFixed(0)} ms, ${frames} BeginMainFrame on the renderer's main thread`);

const ms = (us) => (us / 1000).toFixed(1);
const perFrame = (us) => (frames ? (us / 1000 / frames).toFixed(2) : 'n/a');
for (const [key, list] of spans) {
  const name = threadName.get(key) || '';
  if (!WANTED.test(name) || !list.length) continue;
  list.sort((a, b) => a.ts - b.ts || b.end - a.end);
  // Self time: each span less its direct children (spans nest on one thread).
  const inclusive = new Map();
  const self = new Map();
  const stack = [];
  let busy = 0;
  for (const s of list) {
    while (stack.length && stack[stack.length - 1].end <= s.ts) stack.pop();
    const d = s.end - s.ts;
    inclusive.set(s.name, (inclusive.get(s.name) || 0) + d);
    self.set(s.name, (self.get(s.name) || 0) + d);
    if (stack.length) {
      const parent = stack[stack.length - 1];
      self.set(parent.name, self.get(parent.name) - Math.min(d, parent.end - s.ts));
    } else busy += d;
    stack.push(s);
  }
  const pid = Number(key.split(':')[0]);
  console.log(`\n${processName.get(pid) || pid} / ${name}: busy ${ms(busy)} ms (${perFrame(busy)} ms a frame)`);
  const top = (m) => [...m].sort((a, b) => b[1] - a[1]).slice(0, shown);
  console.log('  self time:');
  for (const [n, d] of top(self)) console.log(`    ${ms(d).padStart(8)} ms ${perFrame(d).padStart(7)} /frame  ${n}`);
  console.log('  inclusive:');
  for (const [n, d] of top(inclusive)) console.log(`    ${ms(d).padStart(8)} ms ${perFrame(d).padStart(7)} /frame  ${n}`);
}
