// Plays a script in the page (index.html?script=data:...) and writes what it
// hands back, events.jsonl and the screenshots, into a folder, as the
// desktop's headless run writes its --out folder.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export async function playScript(page, origin, scriptText, query, outDir, timeout = 240000) {
    const data = "data:text/plain;base64," + Buffer.from(scriptText).toString("base64");
    const params = new URLSearchParams(query);
    params.set("script", data);
    await page.goto(`${origin}/index.html?${params}`);
    await page.waitForFunction(() => document.title.startsWith("script "), null, { timeout });
    const title = await page.title();
    mkdirSync(outDir, { recursive: true });
    writeFileSync(join(outDir, "events.jsonl"), await page.$eval("#events", (e) => e.textContent));
    const shots = await page.$$eval("img[id^=shot-]", (imgs) => imgs.map((i) => i.id));
    for (const id of shots) {
        const base64 = await page.evaluate(async (id) => {
            const bytes = new Uint8Array(await (await fetch(document.getElementById(id).src)).arrayBuffer());
            let s = "";
            for (const b of bytes) s += String.fromCharCode(b);
            return btoa(s);
        }, id);
        writeFileSync(join(outDir, id.slice("shot-".length) + ".png"), Buffer.from(base64, "base64"));
    }
    return title;
}
