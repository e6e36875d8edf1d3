#include "desk/journal/trace_page.h"

namespace zandrel {

namespace {

// Each step shows its tool, arguments, result or error sentence and duration; acting steps show
// the screen before and after, with the click point or the control's box drawn where it was.
// Pictures dropped to keep the journal small say so.
constexpr const char* kHead = R"TRACE(<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>zandrel-desk trace</title>
<style>
body{font:14px/1.4 system-ui,sans-serif;margin:0;background:#f4f4f4;color:#222}
header{position:sticky;top:0;background:#223;color:#fff;padding:10px 16px;font-size:18px;z-index:2}
header .errors{color:#ff8080;margin-left:12px}
.session{margin:16px 16px 0;color:#555;font-weight:600}
.step{background:#fff;margin:10px 16px;padding:10px 14px;border-left:6px solid #3a7;border-radius:4px}
.step.error{border-left-color:#d00;background:#fff0f0}
.step h2{font-size:15px;margin:0 0 4px}
.step h2 .n{color:#888;margin-right:8px}
.step h2 .ms{color:#888;font-weight:400;margin-left:8px}
.step h2 .bad{color:#fff;background:#d00;border-radius:3px;padding:0 6px;margin-left:8px;font-size:12px}
pre{margin:2px 0;white-space:pre-wrap;word-break:break-word;font:12px/1.35 ui-monospace,monospace;max-height:12em;overflow:auto}
.sentence{color:#b00;font-weight:600}
.pictures{display:flex;gap:10px;margin-top:6px;flex-wrap:wrap}
figure{margin:0;flex:1 1 360px;max-width:640px}
figcaption{font-size:12px;color:#666}
.frame{position:relative;line-height:0;border:1px solid #ccc;background:#ddd}
.frame img{width:100%;display:block}
.frame .gone{line-height:1.4;padding:24px;text-align:center;color:#777;font-size:12px}
.mark{position:absolute;border:3px solid #f0f;box-sizing:border-box}
.mark.point{width:18px;height:18px;margin:-9px 0 0 -9px;border-radius:50%;background:rgba(255,0,255,.35)}
</style>
<script>
"use strict";
const trace = {steps: 0, errors: 0};
function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
function main() {
  let m = document.getElementById("steps");
  if (!m) {
    const h = el("header");
    h.id = "summary";
    document.body.appendChild(h);
    m = el("main");
    m.id = "steps";
    document.body.appendChild(m);
  }
  return m;
}
function summary() {
  const h = document.getElementById("summary");
  h.textContent = trace.steps + (trace.steps === 1 ? " step" : " steps");
  if (trace.errors) h.appendChild(el("span", "errors", trace.errors + (trace.errors === 1 ? " error" : " errors")));
}
function session(r) {
  main().appendChild(el("div", "session", "Session started " + r.session + " (process " + r.pid + ")"));
}
function picture(r, which) {
  const f = el("figure");
  f.appendChild(el("figcaption", null, which));
  const frame = el("div", "frame");
  const img = el("img");
  img.alt = which;
  img.src = r[which];
  img.onerror = () => { img.remove(); frame.textContent = ""; frame.appendChild(el("div", "gone", "picture not kept")); };
  frame.appendChild(img);
  const s = r.screen, k = r.mark;
  if (k && s && s.w > 0 && s.h > 0) {
    const d = el("div", "mark" + (k.w === undefined ? " point" : ""));
    d.style.left = (100 * (k.x - s.x) / s.w) + "%";
    d.style.top = (100 * (k.y - s.y) / s.h) + "%";
    if (k.w !== undefined) {
      d.style.width = (100 * k.w / s.w) + "%";
      d.style.height = (100 * k.h / s.h) + "%";
    }
    frame.appendChild(d);
  }
  f.appendChild(frame);
  return f;
}
function step(r) {
  trace.steps++;
  if (!r.ok) trace.errors++;
  const s = el("section", r.ok ? "step" : "step error");
  s.dataset.op = r.op;
  const h = el("h2");
  h.appendChild(el("span", "n", "#" + r.step));
  h.appendChild(document.createTextNode(r.op || "(no tool)"));
  h.appendChild(el("span", "ms", r.ms + " ms · " + r.t));
  if (!r.ok) h.appendChild(el("span", "bad", "error"));
  s.appendChild(h);
  s.appendChild(el("pre", null, "args " + JSON.stringify(r.args)));
  if (r.ok) s.appendChild(el("pre", null, "result " + JSON.stringify(r.result, null, 1)));
  else s.appendChild(el("pre", "sentence", r.error));
  if (r.before || r.after) {
    const p = el("div", "pictures");
    if (r.before) p.appendChild(picture(r, "before"));
    if (r.after) p.appendChild(picture(r, "after"));
    s.appendChild(p);
  }
  main().appendChild(s);
  summary();
}
</script></head>
<body><header id="summary">0 steps</header><main id="steps"></main>
)TRACE";

}  // namespace

std::string tracePageHead() { return kHead; }

std::string traceRecord(const Json& record) {
  std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Inside a script element only "</script" (or "<!--") could end it early; no "<" is left.
  std::string escaped;
  escaped.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '<') escaped += "\\u003c";
    else escaped += c;
  }
  const char* call = record.contains("session") ? "session(" : "step(";
  return std::string("<script>") + call + escaped + ")</script>\n";
}

}  // namespace zandrel
