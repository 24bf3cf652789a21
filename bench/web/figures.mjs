// The browser version's figures, measured in one run and printed as a table
// of ratios: page load to the first title frame against the smallest
// WebAssembly page that clears a WebGL canvas (site/baseline), on a first
// visit and on later ones; the bytes that travel before the title, without
// the dictionary; the dictionary's transfer; and a drawn game frame in the
// browser against the same frame on the desktop. The start-up's marks
// (page.js) say where the time of a later visit goes.
//
// usage: node bench/web/figures.mjs [--rounds N] [--first N] [--frames N] [--site DIR] [--build DIR]
//   --rounds, --first  later and first visits of each page; --frames  runs of the frame page
//   --site   the web build's site (build-web/site); the frame page is built with
//            cmake --build build-web --target bench_frame
//   --build  the desktop build (build): the keyword service and bench_game_frame
// Not part of the tests: it takes a minute or two and its times depend on the machine.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { openBrowser } from "../../tests/web/support/browser.mjs";
import { startSiteServer } from "../../tests/web/support/siteServer.mjs";

const root = new URL("../..", import.meta.url).pathname;
const options = { rounds: 9, first: 3, frames: 3, site: join(root, "build-web/site"), build: join(root, "build") };
for (let i = 2; i < process.argv.length; i += 2) {
    const key = process.argv[i].replace(/^--/, "");
    if (!(key in options) || process.argv[i + 1] === undefined) {
        console.error("usage: node bench/web/figures.mjs [--rounds N] [--first N] [--frames N] [--site DIR] [--build DIR]");
        process.exit(2);
    }
    options[key] = typeof options[key] === "number" ? Number(process.argv[i + 1]) : resolve(process.argv[i + 1]);
}
const keywords = join(options.build, "tools/keywords/solochain-keywords");
for (const needed of [join(options.site, "index.html"), join(options.site, "baseline/baseline.html"), keywords]) {
    if (!existsSync(needed)) {
        console.error(`figures: ${needed} is missing (scripts/build-web builds it)`);
        process.exit(1);
    }
}

const VIEWPORT = { viewport: { width: 640, height: 1136 } };
const GAME = "/index.html?lang=ja";
const BASELINE = "/baseline/baseline.html";

const median = (values) => {
    const s = [...values].sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const ms = (v) => `${v.toFixed(0)} ms`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;

// One visit in a new tab: the time from the start of the page's load to its
// first frame on screen, and for the game what it measured about itself.
async function visit(browser, origin, path) {
    const page = await browser.context.newPage();
    try {
        // Nothing of the driver runs in the page while it starts (its first
        // script in a page takes the page's thread for 10-15 ms): the page
        // notes its own times, which are read once it has long finished.
        await page.goto(origin + path, { waitUntil: "commit" });
        await page.waitForTimeout(1500);
        const poll = { timeout: 120000, polling: 250 };
        if (path === BASELINE) {
            await page.waitForFunction(() => window.firstFrameAt !== undefined, null, poll);
            return { ms: await page.evaluate(() => window.firstFrameAt) };
        }
        // The title, then what comes after it: the dictionary's download
        // (a first visit) or the reading of its stored copy.
        await page.waitForFunction(
            () => window.SolochainPage && window.SolochainPage.timing.firstTitleFrame !== null && window.SolochainPage.filesOnTheirWay === 0,
            null, poll);
        const result = await page.evaluate(() => {
            const timing = window.SolochainPage.timing;
            const marks = {};
            for (const m of performance.getEntriesByType("mark")) marks[m.name] = m.startTime;
            const dictionary = performance.getEntriesByType("resource").find((e) => e.name.endsWith("/DB/dictionary_master.db"));
            return {
                ms: timing.firstTitleFrame,
                bytes: timing.bytesBeforeTitle,
                dictionary: dictionary ? dictionary.transferSize : 0,
                marks,
            };
        });
        // What the visit keeps (the dictionary's copy, the service worker)
        // is stored before the tab goes, as a player's tab stays open.
        await page.waitForTimeout(200);
        await page.evaluate(() => window.SolochainPage.folder.sweeping);
        await page.evaluate(() =>
            navigator.serviceWorker
                ? Promise.race([navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(r, 5000))])
                : null,
        );
        return result;
    } finally {
        await page.close();
    }
}

async function withBrowser(work) {
    const browser = await openBrowser(VIEWPORT);
    try {
        return await work(browser);
    } finally {
        await browser.close();
    }
}

// The same game frame in the browser (the frame page, if built) and on the
// desktop (bench_game_frame): 10 words in the chain, every frame drawn. The
// browser's frame is timed with its drawing finished (glFinish) and without
// (the page's thread only).
async function frames(origin) {
    const out = {};
    if (existsSync(join(options.site, "bench/frame.html"))) {
        out.browser = [];
        for (let i = 0; i < options.frames; ++i) out.browser.push(await withBrowser(async (browser) => {
            const page = await browser.context.newPage();
            await page.goto(origin + "/bench/frame.html?lang=ja");
            await page.waitForFunction(() => /^frame /.test(document.title), null, { timeout: 120000 });
            const title = await page.title();
            const m = /^frame ([\d.]+) ms ([\d.]+) ms$/.exec(title);
            if (!m) throw new Error("the frame page says: " + title);
            return { finished: Number(m[1]), submitted: Number(m[2]) };
        }));
    }
    const bench = join(options.build, "bench_game_frame");
    if (existsSync(bench)) {
        const dir = mkdtempSync(join(tmpdir(), "solochain-figures-"));
        try {
            const json = join(dir, "frame.json");
            execFileSync(bench, ["--benchmark_filter=^idleFrame/10$", "--benchmark_repetitions=5", `--benchmark_out=${json}`,
                "--benchmark_out_format=json"], { stdio: "ignore" });
            const runs = JSON.parse(readFileSync(json, "utf8")).benchmarks.filter((b) => b.run_type === "iteration");
            out.desktop = runs.map((b) => b.per_frame * 1000);
        } finally {
            rmSync(dir, { recursive: true, force: true });
        }
    }
    return out;
}

const server = await startSiteServer({ keywords, site: options.site });
try {
    // First visits: a browser that has never seen the page (a profile of its own each).
    const firstGame = [];
    const firstBaseline = [];
    for (let i = 0; i < options.first; ++i) {
        firstGame.push(await withBrowser((b) => visit(b, server.origin, GAME)));
        firstBaseline.push((await withBrowser((b) => visit(b, server.origin, BASELINE))).ms);
    }

    // Later visits: the same browser again, the game and the baseline in turn.
    const laterGame = [];
    const laterBaseline = [];
    const game = await openBrowser(VIEWPORT);
    const baseline = await openBrowser(VIEWPORT);
    try {
        for (let i = 0; i < 2; ++i) {
            await visit(game, server.origin, GAME);
            await visit(baseline, server.origin, BASELINE);
        }
        for (let i = 0; i < options.rounds; ++i) {
            laterGame.push(await visit(game, server.origin, GAME));
            laterBaseline.push((await visit(baseline, server.origin, BASELINE)).ms);
        }
    } finally {
        await game.close();
        await baseline.close();
    }
    const frame = await frames(server.origin);

    // Each visit of the game against the baseline's visit of the same round.
    const ratios = (game, baseline) => game.map((g, i) => g / baseline[i]);
    const spread = (values, digits = 2, unit = "") => {
        const s = [...values].sort((a, b) => a - b);
        return `${median(s).toFixed(digits)}${unit} (${s[0].toFixed(digits)}–${s[s.length - 1].toFixed(digits)})`;
    };
    const firstMs = firstGame.map((v) => v.ms);
    const laterMs = laterGame.map((v) => v.ms);
    const beforeTitle = firstGame.map((v) => v.bytes);
    const rows = [
        ["first title frame, first visit", spread(firstMs, 0, " ms"), spread(firstBaseline, 0, " ms"),
            spread(ratios(firstMs, firstBaseline), 2, "x"), "≤ 3x"],
        ["first title frame, later visit", spread(laterMs, 0, " ms"), spread(laterBaseline, 0, " ms"),
            spread(ratios(laterMs, laterBaseline), 2, "x"), "≤ 3x"],
        ["bytes before the title (compressed, first visit)", mb(median(beforeTitle)), "5 MB", (median(beforeTitle) / 5e6).toFixed(2), "< 1"],
        ["the dictionary (compressed, first visit)", mb(median(firstGame.map((v) => v.dictionary))), "", "", ""],
    ];
    if (frame.browser !== undefined && frame.desktop !== undefined) {
        const desktop = median(frame.desktop);
        const finished = frame.browser.map((f) => f.finished);
        const submitted = frame.browser.map((f) => f.submitted);
        rows.push(["game frame, 10 words, drawing finished: browser / desktop", spread(finished, 2, " ms"), spread(frame.desktop, 2, " ms"),
            spread(finished.map((f) => f / desktop), 2, "x"), ""]);
        rows.push(["game frame, 10 words, the page's thread only: browser / desktop", spread(submitted, 2, " ms"), spread(frame.desktop, 2, " ms"),
            spread(submitted.map((f) => f / desktop), 2, "x"), ""]);
    } else {
        rows.push(["game frame: not measured", frame.browser === undefined ? "no site/bench/frame.html" : "", frame.desktop === undefined ? "no bench_game_frame" : "", "", ""]);
    }
    console.log(`| figure | measured | against | ratio | goal |\n|---|---|---|---|---|`);
    for (const r of rows) console.log(`| ${r.join(" | ")} |`);
    console.log(`\nMedians (lowest–highest): ${options.first} first visits and ${options.rounds} later ones of each page, ` +
        `each ratio a visit of the game over the baseline's of the same round; ${options.frames} runs of the frame page ` +
        `over the desktop's median of 5.`);

    // Where a later visit's time goes: each mark's median time since the start of the load.
    const names = Object.keys(laterGame[0].marks);
    const order = names.map((n) => [n, median(laterGame.map((v) => v.marks[n] ?? NaN))]).sort((a, b) => a[1] - b[1]);
    console.log("\nlater visit, the page's marks (median ms since the load began):");
    console.log(order.map(([n, t]) => `${n} ${t.toFixed(0)}`).join(" | ") + ` | title on screen ${median(laterMs).toFixed(0)}`);
} finally {
    await server.stop();
}
