// The page's storage and network glue, driven by the probe program the way
// the web platform drives it.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { openBrowser } from "./support/browser.mjs";
import { keywordData, keywords, site, whyNot } from "./support/environment.mjs";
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
