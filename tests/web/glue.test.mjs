// The page's storage and network glue, driven by the probe program the way
// the web platform drives it, and the dictionary's download in the game.
import assert from "node:assert/strict";
import { closeSync, openSync, readFileSync, readSync, statSync } from "node:fs";
import { createServer, request } from "node:http";
import { after, before, test } from "node:test";

import { openBrowser } from "./support/browser.mjs";
import { keywordData, keywords, site, whyNot } from "./support/environment.mjs";
import { tap, waitForText, waitForTitle } from "./support/play.mjs";
import { startSiteServer } from "./support/siteServer.mjs";

const skip = whyNot();
let server = null;
let browser = null;

before(async () => {
    if (skip) return;
    server = await startSiteServer({ keywords, data: keywordData, site });
    browser = await openBrowser();
});
after(async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
});

async function openProbe(page) {
    await page.goto(server.origin + "/probe/probe.html");
    await page.waitForFunction(() => window.SolochainPage && window.SolochainPage.started === true);
}

const call = (page, name, returns, types, args) =>
    page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a, { async: true }), [name, returns, types, args]);

test("a durable write is in IndexedDB before the game's next step, also the second of two in one millisecond; without IndexedDB it fails", { skip: skip || false }, async () => {
    const page = await browser.newPage();
    await openProbe(page);
    const [written, storesDone, stored] = await page.evaluate(async () => {
        const folder = window.SolochainPage.folder;
        const write = folder.write.bind(folder);
        let storesDone = 0;
        folder.write = (changes) => write(changes).then((ok) => (storesDone++, ok));
        const replace = (path, text) => Module.ccall("probe_replace", "number", ["string", "string"], [path, text]);
        const results = [replace("/data/state.txt", "first"), replace("/data/state.txt", "second")];
        // What the page waits for before it steps the game again.
        await folder.committed();
        const done = storesDone;
        const db = await new Promise((resolve, reject) => {
            const request = indexedDB.open("solochain");
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error);
        });
        const record = await new Promise((resolve) => {
            const get = db.transaction("files").objectStore("files").get("state.txt");
            get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result) : null);
        });
        db.close();
        return [results, done, record];
    });
    assert.deepEqual(written, [1, 1], "both replacements succeed");
    assert.ok(storesDone > 0, "the page may step again only once IndexedDB has completed the write");
    assert.equal(stored, "second", "IndexedDB holds the second write once the page may step again");
    // A new page reads the folder back from IndexedDB only.
    await openProbe(page);
    assert.equal(await call(page, "probe_read", "string", ["string"], ["/data/state.txt"]), "second");
    assert.equal(await call(page, "probe_read", "string", ["string"], ["/data/state.txt.tmp"]), "<missing>",
        "the temporary file is gone from the folder");
    // Storage refused (private browsing): the write reports its failure.
    const refused = await page.evaluate(() => {
        window.SolochainPage.folder.db = null;
        return Module.ccall("probe_replace", "number", ["string", "string"], ["/data/state.txt", "third"]);
    });
    assert.equal(refused, 0, "a write that cannot be kept fails");
    await page.close();
});

test("every request is answered exactly once: an answer, an HTTP error, a stall, a body too large, a refusal", { skip: skip || false }, async () => {
    const page = await browser.newPage();
    await page.route("**/never-answers", () => {});
    await page.route("**/too-large", (route) => route.fulfill({ status: 200, body: "x".repeat(5000) }));
    await openProbe(page);
    const o = server.origin;
    const requests = [
        [1, `${o}/keyword?word=%E3%81%82%E3%81%AA%E3%81%9F&mode=rss&ie=utf8`, 5000, 5000, 1 << 20],
        [2, `${o}/no-such-file`, 5000, 5000, 1 << 20],
        [3, `${o}/never-answers`, 300, 300, 1 << 20],
        [4, `${o}/too-large`, 5000, 5000, 1000],
        [5, "http://127.0.0.1:9/", 5000, 5000, 1 << 20],
    ];
    for (const r of requests) await call(page, "probe_http_start", null, ["number", "string", "number", "number", "number"], r);
    await page.waitForFunction(() => Module.ccall("probe_http_take", "string", [], []).split("\n").length > 5, null, { timeout: 10000 });
    await page.waitForTimeout(800); // a second answer to any of them would show now
    const lines = (await call(page, "probe_http_take", "string", [], [])).trim().split("\n");
    const byId = new Map();
    for (const line of lines) {
        const [id, completed, status, length, ...error] = line.split(" ");
        assert.ok(!byId.has(id), `request ${id} was answered twice`);
        byId.set(id, { completed: completed === "1", status: Number(status), length: Number(length), error: error.join(" ") });
    }
    assert.equal(byId.size, 5);
    const answer = byId.get("1");
    assert.ok(answer.completed && answer.status === 200 && answer.length > 0, JSON.stringify(answer));
    assert.deepEqual([byId.get("2").completed, byId.get("2").status], [true, 404]);
    assert.deepEqual([byId.get("3").completed, byId.get("3").error], [false, "connection timed out"]);
    assert.deepEqual([byId.get("4").completed, byId.get("4").error], [false, "answer too large"]);
    assert.equal(byId.get("5").completed, false);
    assert.notEqual(byId.get("5").error, "");
    await page.close();
});

// In front of the site, on an origin (and so a storage) of its own: while
// `stalling`, the first bytes of one file of the site (the dictionary by
// default), a few more a little later, then nothing, on a connection kept
// open; everything else passes through.
async function startStallingProxy(upstream, stepMs, file = "DB/dictionary_master.db") {
    const firstBytes = (n) => {
        const bytes = Buffer.alloc(n);
        const fd = openSync(site + "/" + file, "r");
        readSync(fd, bytes, 0, n, 0);
        closeSync(fd);
        return bytes;
    };
    const size = statSync(site + "/" + file).size;
    const proxy = { stalling: true, asked: [], droppedAfter: [] };
    const server = createServer((req, res) => {
        if (req.url.split("?")[0] === "/" + file) {
            const asked = Date.now();
            proxy.asked.push(asked);
            if (proxy.stalling) {
                const bytes = firstBytes(128 * 1024);
                res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": size });
                res.write(bytes.subarray(0, 64 * 1024));
                const more = setTimeout(() => res.write(bytes.subarray(64 * 1024)), stepMs);
                res.on("close", () => {
                    clearTimeout(more);
                    proxy.droppedAfter.push(Date.now() - asked);
                });
                return;
            }
        }
        const onward = request(upstream + req.url, { method: req.method, headers: req.headers }, (answer) => {
            res.writeHead(answer.statusCode, answer.headers);
            answer.pipe(res);
        });
        onward.on("error", () => res.destroy());
        req.pipe(onward);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    proxy.origin = `http://127.0.0.1:${server.address().port}`;
    proxy.stop = () => {
        server.closeAllConnections();
        return new Promise((resolve) => server.close(resolve));
    };
    return proxy;
}

test("a dictionary download that stalls is given up: the player is told, a tap works, no part of it is kept, the next visit tries again", { skip: skip || false }, async () => {
    const STALL_MS = 1000;
    const MORE_AFTER_MS = 700; // progress within the stall time keeps the download going
    const proxy = await startStallingProxy(server.origin, MORE_AFTER_MS);
    const page = await browser.newPage();
    await page.addInitScript((ms) => (window.SolochainPageOptions = { dictionaryStallMs: ms }), STALL_MS);
    const storedCopy = () =>
        page.evaluate(async () => {
            await window.SolochainPage.folder.sweep();
            const inFolder = Module.FS.analyzePath("/data/dictionary_master.db");
            const db = await new Promise((resolve, reject) => {
                const request = indexedDB.open("solochain");
                request.onsuccess = () => resolve(request.result);
                request.onerror = () => reject(request.error);
            });
            const record = await new Promise((resolve) => {
                const get = db.transaction("files").objectStore("files").get("dictionary_master.db");
                get.onsuccess = () => resolve(get.result ? get.result.size ?? get.result.length : null);
            });
            db.close();
            return { inFolder: inFolder.exists ? inFolder.object.usedBytes : null, record };
        });
    // Input waits from the moment the download is asked for.
    const asked = async (n) => {
        const until = Date.now() + 10000;
        while (proxy.asked.length < n) {
            assert.ok(Date.now() < until, `the dictionary was asked for ${proxy.asked.length} times, not ${n}`);
            await page.waitForTimeout(20);
        }
    };
    try {
        await page.goto(proxy.origin + "/index.html?lang=ja");
        await waitForTitle(page);
        await waitForText(page, "スタート", 10000);
        const buttonsIn = Date.now() + 500; // the start button bounces into its place as it appears
        await asked(1);
        await page.waitForFunction(() => window.SolochainPage.filesOnTheirWay === 0, null, { timeout: 2 * STALL_MS + 5000 });
        // Given up a stall time after the last bytes came, not after the first.
        const [waited] = proxy.droppedAfter;
        assert.ok(waited >= MORE_AFTER_MS + STALL_MS - 100 && waited < MORE_AFTER_MS + STALL_MS + 3000,
            `the download was given up ${waited} ms after it was asked for`);
        const shown = await page.$eval("#progress", (e) => ({ hidden: e.hidden, failed: e.classList.contains("failed"), label: e.dataset.label }));
        assert.deepEqual(shown, { hidden: false, failed: true, label: "辞書を読み込めませんでした。\n次に開いたときにもう一度試します。" });

        await page.waitForTimeout(Math.max(0, buttonsIn - Date.now()));
        await tap(page, 320, 783); // スタート
        await waitForText(page, "閉じる", 5000);
        assert.deepEqual(await storedCopy(), { inFolder: null, record: null }, "nothing of the stalled download is kept");

        proxy.stalling = false;
        await page.reload();
        await waitForTitle(page);
        await asked(2); // the next visit asks for the dictionary again
        await page.waitForFunction(() => window.SolochainPage.filesOnTheirWay === 0, null, { timeout: 60000 });
        const size = JSON.parse(readFileSync(site + "/site.json", "utf8")).dictionary.size;
        assert.deepEqual(await storedCopy(), { inFolder: size, record: size }, "the next visit keeps its copy");
    } finally {
        await page.close();
        await proxy.stop();
    }
});

test("a download of the game's files that stalls is given up: the player is told and offered a retry, which starts the game", { skip: skip || false }, async () => {
    const STALL_MS = 1000;
    const MORE_AFTER_MS = 700;
    const proxy = await startStallingProxy(server.origin, MORE_AFTER_MS, "assets.pack");
    const page = await browser.newPage();
    await page.addInitScript((ms) => (window.SolochainPageOptions = { assetsStallMs: ms }), STALL_MS);
    try {
        await page.goto(proxy.origin + "/index.html?lang=ja", { waitUntil: "commit" });
        await page.waitForSelector("#splash-retry", { state: "visible", timeout: 2 * STALL_MS + 5000 });
        // Given up a stall time after the last bytes came, not after the first.
        const waited = Date.now() - proxy.asked[0];
        assert.ok(waited >= MORE_AFTER_MS + STALL_MS - 100 && waited < MORE_AFTER_MS + STALL_MS + 3000,
            `the download was given up ${waited} ms after it was asked for`);
        const shown = await page.evaluate(() => ({
            message: document.getElementById("splash-message").textContent,
            retry: document.getElementById("splash-retry").textContent,
            splash: !document.getElementById("splash").classList.contains("gone"),
            started: window.SolochainPage.started === true,
        }));
        assert.deepEqual(shown, {
            message: "ゲームのファイルを読み込めませんでした。\n通信を確かめて、もう一度お試しください。",
            retry: "もう一度読み込む",
            splash: true,
            started: false,
        });

        proxy.stalling = false;
        await page.click("#splash-retry");
        await waitForTitle(page, 60000);
        await waitForText(page, "スタート", 10000);
        assert.ok(proxy.asked.length >= 2, "the retry asks for the game's files again");
    } finally {
        await page.close();
        await proxy.stop();
    }
});
