// A phone: a 390x844 screen at three device pixels a CSS pixel, touch only.
// One game as a player plays it, the phone's input method included, then
// what a reload and a visit without network keep.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { openBrowser } from "./support/browser.mjs";
import { keywordData, keywords, site, whyNot } from "./support/environment.mjs";
import { shownImages, shownTexts, tap, waitForText, waitForTitle } from "./support/play.mjs";
import { startSiteServer } from "./support/siteServer.mjs";

const skip = whyNot();
// Where the screenshots go when asked for ($SOLOCHAIN_WEB_SHOTS).
const shots = process.env.SOLOCHAIN_WEB_SHOTS || "";

let server = null;
let browser = null;
let page = null;

before(async () => {
    if (skip) return;
    server = await startSiteServer({ keywords, data: keywordData, site });
    browser = await openBrowser({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    page = await browser.newPage();
});
after(async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
});

async function shot(name) {
    if (!shots) return;
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, name + ".png") });
}

const touch = { touch: true };
// The design's places of what is tapped (640x1136, y down).
const START = [320, 783];
const CLOSE_RULES = [320, 995];
const ADD_WORD = [320, 1000];
const CONNECT = [463, 580];
const SOUND = [545, 905];

async function enterWord(typeIt) {
    await tap(page, ...ADD_WORD, touch);
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === "text-input");
    await typeIt();
    await tap(page, ...CONNECT, touch);
}

test("a game on a phone: the browser's text input with an input method, the chain, the result", { skip: skip || false }, async () => {
    await page.goto(server.origin + "/index.html?lang=ja");
    await waitForTitle(page);
    // The title's buttons come in after its opening.
    await waitForText(page, "スタート", 10000);
    await page.waitForTimeout(3500);
    await shot("web-title");
    await tap(page, ...SOUND, touch);
    await page.waitForTimeout(300);
    assert.ok((await shownImages(page)).includes("btn_sound_off.png"), "the sound is off");

    await tap(page, ...START, touch);
    await waitForText(page, "閉じる", 5000);
    await page.waitForTimeout(500);
    await tap(page, ...CLOSE_RULES, touch);
    await page.waitForTimeout(500);

    // The first word through a kana-kanji conversion, as a phone's input
    // method hands it over: composed, shown while composing, then committed.
    const cdp = await page.context().newCDPSession(page);
    await enterWord(async () => {
        const field = await page.$eval("#text-input", (e) => {
            const r = e.getBoundingClientRect();
            return { visible: getComputedStyle(e).visibility !== "hidden", width: r.width, height: r.height };
        });
        assert.ok(field.visible && field.width > 100 && field.height > 10, "the text field lies over the edit box");
        await cdp.send("Input.imeSetComposition", { text: "ね", selectionStart: 1, selectionEnd: 1 });
        await cdp.send("Input.imeSetComposition", { text: "ねこ", selectionStart: 2, selectionEnd: 2 });
        await waitForText(page, "ねこ", 3000);
        await shot("web-phone-input");
        await cdp.send("Input.insertText", { text: "猫" });
        await waitForText(page, "猫", 3000);
    });
    await waitForText(page, "ねこ", 5000);
    const texts = await waitForText(page, "1", 5000);
    assert.ok(texts.includes("猫"), "the chain shows the word");

    await enterWord(() => cdp.send("Input.insertText", { text: "こあら" }));
    await waitForText(page, "2", 5000);
    await enterWord(() => cdp.send("Input.insertText", { text: "ライオン" }));
    await waitForText(page, "「ライオン」は「ん」で終わってしまいました", 10000);
    await waitForText(page, "New Record", 5000);
    await page.waitForTimeout(500);
    await shot("web-result");
    // The first visit downloads the dictionary, but only once the title is drawn.
    const { titleDrawn, dictionaryAsked } = await page.evaluate(() => ({
        titleDrawn: window.SolochainPage.timing.titleDrawn,
        dictionaryAsked: performance.getEntriesByType("resource").find((e) => e.name.endsWith("/DB/dictionary_master.db"))?.startTime,
    }));
    assert.ok(dictionaryAsked !== undefined && dictionaryAsked >= titleDrawn, "the dictionary is fetched after the title");
});

test("a reload keeps the sound setting and the best score", { skip: skip || false }, async () => {
    await page.reload();
    await waitForTitle(page);
    await waitForText(page, "スタート", 10000);
    await page.waitForTimeout(3500);
    assert.ok((await shownImages(page)).includes("btn_sound_off.png"), "the sound is still off");
    const fetched = await page.evaluate(() => performance.getEntriesByType("resource").some((e) => e.name.endsWith("/DB/dictionary_master.db")));
    assert.equal(fetched, false, "the dictionary's working copy is kept from the first visit");
    // The crown shows the local leaderboard.
    await tap(page, 95, 905, touch);
    const texts = await waitForText(page, /(^|\D)2(\D|$)/, 5000);
    assert.ok(texts.length > 0);
});

test("without network the game still starts", { skip: skip || false }, async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.context().setOffline(true);
    try {
        await page.reload();
        await waitForTitle(page, 30000);
        await waitForText(page, "スタート", 10000);
    } finally {
        await page.context().setOffline(false);
    }
});
