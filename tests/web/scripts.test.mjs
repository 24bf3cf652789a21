// The desktop's reference runs, played in the browser: the same script with
// the same seed gives the same events.jsonl, frame for frame, and the same
// pictures but for the edges of glyphs, which the browser rasterises itself.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { openBrowser } from "./support/browser.mjs";
import { keywordData, keywords, site, whyNot } from "./support/environment.mjs";
import { playScript } from "./support/scriptRun.mjs";
import { startSiteServer } from "./support/siteServer.mjs";

const source = process.env.SOLOCHAIN_SOURCE_DIR || new URL("../..", import.meta.url).pathname;
const compare = process.env.SOLOCHAIN_COMPARE_RUN || "";
const skip = whyNot() || (compare ? null : "no solochain-compare-run");

// Sprites, fills and blending land within 2 per channel of the desktop's
// software drawing. Text is the browser's canvas: a glyph-edge pixel may
// differ by up to 96 from a pixel next to it, and a few hundred pixels of
// outlined and large digits (0.08 % of a picture) may sit a pixel apart.
const TOLERANCE = ["--pixel-tolerance", "2", "--edge-tolerance", "96", "--stray-pixels", "600"];

let server = null;
let browser = null;
const out = mkdtempSync(join(tmpdir(), "solochain-web-scripts-"));

before(async () => {
    if (skip) return;
    server = await startSiteServer({ keywords, data: keywordData, site });
    browser = await openBrowser({ viewport: { width: 640, height: 1136 } });
});
after(async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
    rmSync(out, { recursive: true, force: true });
});

// As tests/scripts/run_*.sh start the desktop's runs.
const runs = [
    { name: "full_game", query: { lang: "ja", seed: "1" } },
    { name: "title_tour", query: { lang: "en", seed: "1", endpoint: "http://127.0.0.1:1/" } },
];

for (const run of runs) {
    test(`${run.name}.script plays as on the desktop`, { skip: skip || false }, async () => {
        const page = await browser.newPage();
        const script = readFileSync(join(source, "tests/scripts", run.name + ".script"), "utf8");
        const dir = join(out, run.name);
        const title = await playScript(page, server.origin, script, run.query, dir);
        await page.close();
        assert.equal(title, "script done");
        let report = "";
        try {
            report = execFileSync(compare, [...TOLERANCE, "--data-dir", "/data", join(source, "tests/golden", run.name), dir], {
                encoding: "utf8",
                stdio: ["ignore", "pipe", "pipe"],
            });
        } catch (e) {
            assert.fail(`the browser's run differs from the desktop's:\n${e.stdout}${e.stderr}`);
        }
        assert.match(report, /same events/);
    });
}
