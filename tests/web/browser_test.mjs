// The browser build in headless Chromium, against a local static server: a first start to the
// main menu (its load time), the Baslangic-0 replay to a three-star finish read back from the
// page and from the store after the tab is gone, a finger on the gas pedal and one on the
// steering at the same time, screenshots in landscape and portrait, and the frame rate.
//   node --experimental-websocket tests/web/browser_test.mjs URL OUT_DIR [CHROMIUM]
import { writeFileSync } from "node:fs";
import { launch } from "./cdp.mjs";

const [base, out, chromium = process.env.PARKADE_CHROMIUM || "chromium"] = process.argv.slice(2);
const figures = {};
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const page = await launch(chromium);
const console_lines = [];
page.on((method, params) => {
  if (method === "Runtime.consoleAPICalled") console_lines.push(params.args.map((a) => a.value ?? a.description).join(" "));
  if (method === "Runtime.exceptionThrown") console_lines.push("exception: " + params.exceptionDetails.exception?.description);
});
await page.send("Runtime.enable");
await page.send("Page.enable");

async function open(query, width, height, { touch = false } = {}) {
  await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: touch });
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: touch, maxTouchPoints: 5 });
  console_lines.length = 0;
  const started = Date.now();
  await page.send("Page.navigate", { url: `${base}/index.html${query}` });
  return started;
}

// Waits until `expression` is true in the page; false (with the page's log) after `ms`.
async function until(expression, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try { if (await page.evaluate(expression)) return true; } catch {}
    await sleep(50);
  }
  console.log("  timed out waiting for: " + expression + "\n  page log:\n    " + console_lines.slice(-25).join("\n    "));
  return false;
}

const scene = `(typeof Module !== "undefined" && Module.calledRun ? UTF8ToString(Module._parkade_scene()) : "")`;
const str = (fn, arg) => `Module.ccall("${fn}", "string", ["string"], [${JSON.stringify(arg)}])`;
const pref = (key) => `Module.ccall("parkade_pref_int", "number", ["string"], [${JSON.stringify(key)}])`;
const frames = `Module._parkade_frames()`;

async function screenshot(file) {
  const shot = await page.send("Page.captureScreenshot", { format: "png" });
  writeFileSync(`${out}/${file}`, Buffer.from(shot.data, "base64"));
  console.log(`  screenshot ${out}/${file}`);
}

async function fps(seconds) {
  const f0 = await page.evaluate(frames), t0 = Date.now();
  await sleep(seconds * 1000);
  return ((await page.evaluate(frames)) - f0) / ((Date.now() - t0) / 1000);
}

try {
  // 1. A first start on an empty store: the start-up scene seeds it and opens the main menu.
  const t0 = await open("", 1280, 720);
  const menu = await until(`${scene} === "anamenu" && ${frames} > 0`, 60000);
  figures.first_menu_frame_ms = Date.now() - t0;
  check(menu, `first start reaches the main menu (${figures.first_menu_frame_ms} ms)`);
  check(await page.evaluate(pref("FirstRun")) === 3, "the first start seeded the store");
  await until(`${frames} > 30`, 10000);
  await screenshot("web-menu-1280x720.png");
  figures.menu_fps_1280x720 = Math.round(await fps(5));
  check(await page.evaluate(`Module.parkadeSyncs > 0`), "the store was copied to IndexedDB");
  check(await page.evaluate(`UTF8ToString(Module._parkade_store_notice()) === ""`), "no notice while the store persists");

  // 2. A new page on the same profile: the saved store is read back, and the level-0 replay
  // parks with three stars.
  // --frames keeps the game on its finish menu after the replay's last frame.
  await open("?args=--fixed-dt+0.02+--frames+1000000+--scene+Baslangic+--replay+content/replays/Baslangic-0.replay", 1280, 720);
  const finished = await until(`${pref("Starsbaslangic0")} === 3`, 240000);
  check(finished, "the Baslangic-0 replay finished with three stars (read from the page)");
  await sleep(1000);
  await screenshot("web-finish-1280x720.png");

  // 3. The tab is gone right after the finish: a fresh page still has the stars.
  await open("", 1280, 720);
  await until(`${scene} === "anamenu"`, 60000);
  check(await page.evaluate(pref("Starsbaslangic0")) === 3, "the three stars survived closing the page");
  const level = await page.evaluate(pref("Levelbaslangic"));
  check(level === 2, `level 1 stays open after closing the page (Levelbaslangic ${level})`);

  // 4. Touch, in portrait: a finger on the gas pedal drives the car off; a second finger
  // turning the steering wheel while the first stays down turns it (multi-touch).
  await open("?args=--scene+Baslangic", 720, 1280, { touch: true });
  check(await until(`${scene} === "Baslangic" && ${frames} > 60`, 60000), "the level opens in portrait");
  await sleep(1500);
  await screenshot("web-level-720x1280.png");
  const centre = async (name) => {
    const text = await page.evaluate(str("parkade_widget_centre", name));
    return text ? text.split(" ").map(Number) : null;
  };
  const where = async () => (await page.evaluate(str("parkade_position", "Player"))).split(" ").map(Number);
  const gas = await centre("Gas");
  const wheel = await centre("Wheel");
  check(gas !== null && wheel !== null, `the gas pedal (${gas}) and the wheel (${wheel}) are on screen`);
  if (gas && wheel) {
    const finger = (id, [x, y]) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 });
    const p0 = await where();
    await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [finger(1, gas)] });
    await sleep(1500);
    const p1 = await where();
    // The second finger takes the wheel at its top and turns it a quarter to the right.
    const top = [wheel[0], wheel[1] - 50], side = [wheel[0] + 50, wheel[1]];
    await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [finger(1, gas), finger(2, top)] });
    for (let i = 1; i <= 8; i++) {
      const a = (i / 8) * Math.PI / 2;
      const p = [wheel[0] + 50 * Math.sin(a), wheel[1] - 50 * Math.cos(a)];
      await page.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [finger(1, gas), finger(2, p)] });
      await sleep(30);
    }
    await sleep(1500);
    await screenshot("web-touch-720x1280.png");
    const p2 = await where();
    await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const d1 = [p1[0] - p0[0], p1[2] - p0[2]], d2 = [p2[0] - p1[0], p2[2] - p1[2]];
    const moved = Math.hypot(...d1);
    check(moved > 0.2, `a finger on the gas pedal drove the car ${moved.toFixed(2)} m`);
    const turn = Math.abs(Math.atan2(d1[0] * d2[1] - d1[1] * d2[0], d1[0] * d2[0] + d1[1] * d2[1])) * 180 / Math.PI;
    check(Math.hypot(...d2) > 0.2 && turn > 5, `a second finger on the wheel turned it ${turn.toFixed(1)} degrees while the gas stayed down`);
  }
  figures.level_fps_720x1280 = Math.round(await fps(4));

  // 5. The level and the garage in landscape, for the frame rate.
  await open("?args=--scene+Baslangic", 1280, 720);
  await until(`${scene} === "Baslangic" && ${frames} > 60`, 60000);
  figures.level_fps_1280x720 = Math.round(await fps(5));
  await screenshot("web-level-1280x720.png");
  await open("?args=--scene+Garage", 1280, 720);
  await until(`${scene} === "Garage" && ${frames} > 60`, 60000);
  figures.garage_fps_1280x720 = Math.round(await fps(5));
  await screenshot("web-garage-1280x720.png");

  // 6. No IndexedDB (a private window): the game says so on screen.
  await open("?nostore", 1280, 720);
  await until(`${scene} === "anamenu" && ${frames} > 30`, 60000);
  check((await page.evaluate(`UTF8ToString(Module._parkade_store_notice())`)).startsWith("Progress cannot be saved"),
        "a store that cannot persist says so in the game");
  await screenshot("web-nostore-1280x720.png");
  figures.renderer = await page.evaluate(`(() => { const gl = document.createElement("canvas").getContext("webgl2");
    const i = gl && gl.getExtension("WEBGL_debug_renderer_info"); return i ? gl.getParameter(i.UNMASKED_RENDERER_WEBGL) : "?"; })()`);
} catch (e) {
  check(false, "the test ran: " + e.message);
  console.log("  page log:\n    " + console_lines.slice(-25).join("\n    "));
} finally {
  page.close();
}
console.log("figures " + JSON.stringify(figures));
writeFileSync(`${out}/web-figures.json`, JSON.stringify(figures, null, 2) + "\n");
process.exit(failures.length ? 1 : 0);
