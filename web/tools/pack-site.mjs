// Assembles the site: the page's own files, the game's resources packed into
// one file (assets.pack), the dictionary as a file of its own, a gzip copy
// beside every file that compresses (the server sends it to browsers that
// take gzip), site.json (what the page loads) and the service worker with
// the list of files it keeps.
// usage: node pack-site.mjs --assets DIR --static DIR --site DIR
import { createHash } from "node:crypto";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { gzipSync } from "node:zlib";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const key of ["assets", "static", "site"]) {
    if (!args[key]) {
        console.error(`pack-site: --${key} DIR is missing`);
        process.exit(2);
    }
}

const DICTIONARY = "DB/dictionary_master.db";
// Fonts travel as files of their own, asked for from the page's head: the
// browser decodes a font it loads by URL beside the page's thread, while the
// program compiles.
const FONT = /^Font\/.*\.(ttf|otf)$/i;
const COMPRESSIBLE = /\.(js|wasm|pack|json|html|css|db|webmanifest|txt|svg|ttf|otf)$/;

function walk(dir, base = dir, out = []) {
    for (const name of readdirSync(dir).sort()) {
        const full = join(dir, name);
        if (statSync(full).isDirectory()) walk(full, base, out);
        else out.push(relative(base, full));
    }
    return out;
}

// Unchanged files keep their time, so their gzip copies are not made again.
function copy(from, to) {
    if (existsSync(to)) {
        const a = statSync(from);
        const b = statSync(to);
        if (a.size === b.size && b.mtimeMs >= a.mtimeMs) return;
    }
    mkdirSync(dirname(to), { recursive: true });
    copyFileSync(from, to);
}

function put(path, bytes) {
    if (existsSync(path) && readFileSync(path).equals(bytes)) return;
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, bytes);
}

const site = args.site;
mkdirSync(site, { recursive: true });

// The page's own files; sw.js and index.html are made from their templates below.
for (const rel of walk(args.static)) {
    if (rel === "sw.js.in" || rel === "index.html") continue;
    copy(join(args.static, rel), join(site, rel));
}
// The page's splash shows the game's own splash picture.
copy(join(args.assets, "System/splash.png"), join(site, "splash.png"));

// Every resource except the dictionary, back to back.
const packed = walk(args.assets).filter((rel) => !rel.startsWith("DB/") && !FONT.test(rel));
const chunks = [];
const files = [];
let offset = 0;
for (const rel of packed) {
    const bytes = readFileSync(join(args.assets, rel));
    files.push({ path: rel, offset, size: bytes.length });
    chunks.push(bytes);
    offset += bytes.length;
}
const pack = Buffer.concat(chunks);
put(join(site, "assets.pack"), pack);

// The dictionary and its licence notice travel as files of their own.
for (const rel of walk(args.assets).filter((r) => r.startsWith("DB/"))) copy(join(args.assets, rel), join(site, rel));
if (!existsSync(join(site, DICTIONARY))) {
    console.error(`pack-site: ${join(args.assets, DICTIONARY)} is missing (the desktop build makes it)`);
    process.exit(1);
}
const dictionarySize = statSync(join(site, DICTIONARY)).size;
const fonts = walk(args.assets).filter((rel) => FONT.test(rel));
for (const rel of fonts) copy(join(args.assets, rel), join(site, rel));
const preloads = fonts.map((rel) => `<link rel="preload" href="${rel}" as="font" type="font/${rel.split(".").pop().toLowerCase()}" crossorigin>`);
put(join(site, "index.html"), Buffer.from(readFileSync(join(args.static, "index.html"), "utf8").replace("<!-- @FONT_PRELOADS@ -->", preloads.join("\n"))));

// The version names the service worker's cache: any change of any file makes a new one.
const hash = createHash("sha256");
const siteFiles = walk(site).filter((rel) => !rel.endsWith(".gz") && rel !== "sw.js" && rel !== "site.json");
for (const rel of siteFiles) {
    hash.update(rel);
    hash.update(readFileSync(join(site, rel)));
}
const version = hash.digest("hex").slice(0, 16);

const kept = ["./", ...siteFiles.filter((rel) => !rel.startsWith("DB/") && !rel.startsWith("baseline/") && !rel.startsWith("probe/") && !rel.startsWith("bench/")), "site.json"];
const manifest = {
    version,
    pack: { size: pack.length, files },
    fonts: fonts.map((rel) => ({ path: rel, size: statSync(join(site, rel)).size })),
    dictionary: { size: dictionarySize },
};
put(join(site, "site.json"), Buffer.from(JSON.stringify(manifest)));
const worker = readFileSync(join(args.static, "sw.js.in"), "utf8")
    .replace("@VERSION@", version)
    .replace("@FILES@", JSON.stringify(kept));
put(join(site, "sw.js"), Buffer.from(worker));

// gzip copies; a stale one of a file that no longer compresses well goes away.
for (const rel of walk(site)) {
    if (rel.endsWith(".gz")) continue;
    const gz = join(site, rel + ".gz");
    const full = join(site, rel);
    if (!COMPRESSIBLE.test(rel) || statSync(full).size < 1024) {
        rmSync(gz, { force: true });
        continue;
    }
    if (existsSync(gz) && statSync(gz).mtimeMs >= statSync(full).mtimeMs) continue;
    writeFileSync(gz, gzipSync(readFileSync(full), { level: 9 }));
}
console.log(`site ${version}: ${packed.length} resources, pack ${pack.length} bytes, ${fonts.length} fonts, dictionary ${dictionarySize} bytes`);
