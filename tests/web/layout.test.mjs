// A landscape desktop window, resized while a game is on: the game keeps its
// shape, letterboxed in the middle, and clicks land where things are drawn.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { openBrowser } from "./support/browser.mjs";
import { keywordData, keywords, site, whyNot } from "./support/environment.mjs";
import { DESIGN, pagePoint, shownTexts, tap, waitForText, waitForTitle } from "./support/play.mjs";
import { startSiteServer } from "./support/siteServer.mjs";

const skip = whyNot();
let server = null;
let browser = null;

before(async () => {
    if (skip) return;
    server = await startSiteServer({ keywords, data: keywordData, site });
    browser = await openBrowser({ viewport: { width: 1280, height: 720 } });
});
after(async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
});

// The canvas's box on the page: the design's shape, as large as fits, centred.
async function expectLetterboxed(page, width, height) {
    const r = await page.$eval("#canvas", (c) => c.getBoundingClientRect().toJSON());
    const scale = Math.min(width / DESIGN.width, height / DESIGN.height);
    assert.ok(Math.abs(r.width - DESIGN.width * scale) <= 1 && Math.abs(r.height - DESIGN.height * scale) <= 1,
        `the canvas is ${r.width}x${r.height} in a ${width}x${height} window`);
    assert.ok(Math.abs(r.left - (width - r.width) / 2) <= 1 && Math.abs(r.top - (height - r.height) / 2) <= 1,
        `the canvas sits at ${r.left},${r.top}`);
}

test("letterboxed in landscape and after a resize, and taps land where things are drawn", { skip: skip || false }, async () => {
    const page = await browser.newPage();
    await page.goto(server.origin + "/index.html?lang=ja");
    await waitForTitle(page);
    await waitForText(page, "スタート", 10000);
    await page.waitForTimeout(3500);
    await expectLetterboxed(page, 1280, 720);

    await tap(page, 320, 783); // スタート
    await waitForText(page, "閉じる", 5000);
    await page.waitForTimeout(500);

    // Narrower and taller while the rules are up.
    await page.setViewportSize({ width: 700, height: 1000 });
    await page.waitForTimeout(300);
    await expectLetterboxed(page, 700, 1000);
    await tap(page, 320, 995); // 閉じる
    await page.waitForTimeout(600);
    assert.ok(!(await shownTexts(page)).includes("閉じる"), "the rules are closed");

    // The text field follows the edit box through a resize.
    await tap(page, 320, 1000); // ことばを入れる
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === "text-input");
    await page.setViewportSize({ width: 1000, height: 600 });
    await page.waitForTimeout(300);
    await expectLetterboxed(page, 1000, 600);
    const field = await page.$eval("#text-input", (e) => e.getBoundingClientRect().toJSON());
    const middle = await pagePoint(page, 320, 452);
    assert.ok(Math.abs(field.x + field.width / 2 - middle.x) < 4 && Math.abs(field.y + field.height / 2 - middle.y) < 4,
        `the text field's middle is at ${field.x + field.width / 2},${field.y + field.height / 2}, the box's at ${middle.x},${middle.y}`);
    await page.close();
});
