// Playing the page as a person does: taps where things are drawn (given in
// the 640x1136 design's pixels, y down, as in a screenshot), and the scene
// tree read back between frames to see what is shown.
export const DESIGN = { width: 640, height: 1136 };

export async function waitForTitle(page, timeout = 120000) {
    await page.waitForFunction(() => window.SolochainPage && window.SolochainPage.timing.firstTitleFrame !== null, null, {
        timeout,
    });
}

// Where a design point lies on the page, in CSS pixels.
export async function pagePoint(page, x, y) {
    const r = await page.$eval("#canvas", (c) => {
        const b = c.getBoundingClientRect();
        return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    return { x: r.left + (x * r.width) / DESIGN.width, y: r.top + (y * r.height) / DESIGN.height };
}

// A finger on a touch screen, or the mouse on a desktop.
export async function tap(page, x, y, { touch = false } = {}) {
    const p = await pagePoint(page, x, y);
    if (touch) await page.touchscreen.tap(p.x, p.y);
    else await page.mouse.click(p.x, p.y);
}

function collectTexts(node, out) {
    if (!node) return out;
    if (node.visible !== false) {
        if (typeof node.text === "string" && node.text !== "") out.push(node.text);
        for (const c of node.children || []) collectTexts(c, out);
    }
    return out;
}

function collectImages(node, out) {
    if (!node || node.visible === false) return out;
    if (node.image) out.push(node.image);
    for (const c of node.children || []) collectImages(c, out);
    return out;
}

export async function scene(page) {
    return page.evaluate(() => window.SolochainPage.sceneJson());
}

export async function shownTexts(page) {
    const s = await scene(page);
    return collectTexts(s.overlay, collectTexts(s.scene, []));
}

export async function shownImages(page) {
    const s = await scene(page);
    return collectImages(s.overlay, collectImages(s.scene, []));
}

// Waits until a visible text passes test (a string: is equal to it).
export async function waitForText(page, test, timeout = 10000) {
    const match = typeof test === "string" ? (t) => t === test : (t) => test.test(t);
    const until = Date.now() + timeout;
    let texts = [];
    while (Date.now() < until) {
        texts = await shownTexts(page);
        if (texts.some(match)) return texts;
        await page.waitForTimeout(100);
    }
    throw new Error(`no visible text ${test}; shown: ${JSON.stringify(texts)}`);
}
