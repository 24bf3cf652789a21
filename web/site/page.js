// The page around the game: it loads the WebAssembly build and the game's
// files, keeps the writable folder in IndexedDB, turns the browser's input
// into the engine's touches and text, and drives the frame loop. In script
// mode it hands the run's events, dumps and screenshots back to the page.
"use strict";

(function () {
  const DESIGN_WIDTH = 640;
  const DESIGN_HEIGHT = 1136;
  const DATA_DIR = "/data";
  const ASSETS_DIR = "/assets";
  const OUT_DIR = "/out";
  const DICTIONARY = "DB/dictionary_master.db";
  const SMALL_FILE = 1 << 20;

  const query = new URLSearchParams(location.search);
  const config = {
    lang: query.get("lang") === "en" ? "en" : query.get("lang") === "ja" ? "ja" : null,
    endpoint: query.get("endpoint") || new URL("./", location.href).href,
    showAds: query.has("show-ads"),
    script: query.get("script"),
    seed: query.get("seed"),
  };
  const scripted = config.script !== null;
  // Another program on the same page (the probe of the browser tests) says
  // so on the <html> element; "bare" skips the game's files.
  const program = document.documentElement.dataset.program || "solochain.js";
  const bare = "bare" in document.documentElement.dataset;

  const canvas = document.getElementById("canvas");
  const stage = document.getElementById("stage");
  const textInput = document.getElementById("text-input");
  const splash = document.getElementById("splash");
  const progress = document.getElementById("progress");
  const progressBar = document.getElementById("progress-bar");
  const splashMessage = document.getElementById("splash-message");

  const page = (window.SolochainPage = {
    config,
    scripted,
    timing: { firstTitleFrame: null, bytesBeforeTitle: null },
  });

  function say(text) {
    splashMessage.textContent = text;
  }

  function fail(text) {
    say(text);
    if (scripted) document.title = "script failed: " + text;
  }

  // ---------------------------------------------------------------- layout

  // The canvas keeps the design's shape, as large as the viewport allows, in
  // device pixels. Its pixel size is fixed at start (the game lays out once);
  // later resizes and rotations only move and scale it, so touches still land
  // where things are drawn.
  const layout = {
    box: { left: 0, top: 0, width: DESIGN_WIDTH, height: DESIGN_HEIGHT },
    fit() {
      const vw = document.documentElement.clientWidth || window.innerWidth;
      const vh = document.documentElement.clientHeight || window.innerHeight;
      const scale = Math.min(vw / DESIGN_WIDTH, vh / DESIGN_HEIGHT);
      const width = Math.floor(DESIGN_WIDTH * scale);
      const height = Math.floor(DESIGN_HEIGHT * scale);
      this.box = { left: Math.floor((vw - width) / 2), top: Math.floor((vh - height) / 2), width, height };
      Object.assign(stage.style, {
        left: this.box.left + "px",
        top: this.box.top + "px",
        width: width + "px",
        height: height + "px",
      });
      textField.place();
    },
    // The game lays itself out once, at start, in the canvas's pixels: they
    // are chosen for the largest box the page can get on this screen (a
    // window made larger or a phone turned keeps them crisp), and later
    // resizes and rotations only move and scale the canvas.
    chooseBufferSize() {
      if (scripted) return [DESIGN_WIDTH, DESIGN_HEIGHT];
      const ratio = window.devicePixelRatio || 1;
      const sw = (window.screen && window.screen.availWidth) || 0;
      const sh = (window.screen && window.screen.availHeight) || 0;
      // A window can grow to the screen; a phone can also be turned upright.
      const screenFit = Math.min(sw / DESIGN_WIDTH, sh / DESIGN_HEIGHT) || 0;
      const turns = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
      const upright = turns ? Math.min(Math.max(sw, sh) / DESIGN_HEIGHT, Math.min(sw, sh) / DESIGN_WIDTH) || 0 : 0;
      const scale = Math.max(this.box.height / DESIGN_HEIGHT, screenFit, upright);
      return [Math.round(DESIGN_WIDTH * scale * ratio), Math.round(DESIGN_HEIGHT * scale * ratio)];
    },
    // From a point of the page (CSS pixels) to the canvas's pixels, y down.
    toCanvas(clientX, clientY) {
      const r = canvas.getBoundingClientRect();
      return [((clientX - r.left) * canvas.width) / r.width, ((clientY - r.top) * canvas.height) / r.height];
    },
  };

  // ---------------------------------------------------------------- input

  // Input waits here until the next frame starts: the engine only ever sees
  // it between two steps, on its own thread of control.
  const pending = (page.input = []);

  let activePointer = null;
  function pointer(phase) {
    return (e) => {
      if (scripted) return;
      if (phase === "began") {
        if (activePointer !== null) return; // first finger only
        activePointer = e.pointerId;
        canvas.setPointerCapture(e.pointerId);
        audio.unlock();
      } else if (e.pointerId !== activePointer) {
        return;
      }
      if (phase === "ended" || phase === "cancelled") activePointer = null;
      const [x, y] = layout.toCanvas(e.clientX, e.clientY);
      pending.push({ kind: "touch", phase, x, y });
      // A tap outside the edit box keeps the keyboard open only if the game says so.
      if (phase !== "moved") e.preventDefault();
    };
  }
  canvas.addEventListener("pointerdown", pointer("began"));
  canvas.addEventListener("pointermove", pointer("moved"));
  canvas.addEventListener("pointerup", pointer("ended"));
  canvas.addEventListener("pointercancel", pointer("cancelled"));
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // The real text field over the focused edit box: the phone's keyboard and
  // any input method work in it as in any form. What it receives goes to the
  // engine and the field is emptied again; only a composition stays in it.
  const textField = {
    rect: null, // canvas pixels, y down
    composing: false,
    start(x, y, w, h) {
      this.rect = { x, y, w, h };
      textInput.value = "";
      textInput.classList.add("active");
      this.place();
      textInput.focus({ preventScroll: true });
    },
    stop() {
      this.rect = null;
      this.composing = false;
      textInput.classList.remove("active");
      textInput.value = "";
      textInput.blur();
    },
    place() {
      if (!this.rect) return;
      const sx = layout.box.width / canvas.width;
      const sy = layout.box.height / canvas.height;
      Object.assign(textInput.style, {
        left: this.rect.x * sx + "px",
        top: this.rect.y * sy + "px",
        width: Math.max(1, this.rect.w * sx) + "px",
        height: Math.max(1, this.rect.h * sy) + "px",
      });
    },
  };
  page.textField = textField;
  const isAscii = (s) => /^[\x20-\x7e]*$/.test(s);
  function committed(text) {
    if (!text) return;
    pending.push({ kind: isAscii(text) ? "keys" : "commit", text });
  }
  textInput.addEventListener("compositionstart", () => {
    textField.composing = true;
  });
  textInput.addEventListener("compositionupdate", (e) => pending.push({ kind: "composition", text: e.data || "" }));
  textInput.addEventListener("compositionend", (e) => {
    textField.composing = false;
    pending.push({ kind: "composition", text: "" });
    committed(e.data || "");
    textInput.value = "";
  });
  textInput.addEventListener("beforeinput", (e) => {
    if (e.inputType === "deleteContentBackward" && !textField.composing) {
      pending.push({ kind: "key", key: "backspace" });
      e.preventDefault();
    } else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
      pending.push({ kind: "key", key: "return" });
      e.preventDefault();
    }
  });
  textInput.addEventListener("input", (e) => {
    if (textField.composing || e.isComposing) return;
    committed(textInput.value);
    textInput.value = "";
  });
  textInput.addEventListener("keydown", (e) => {
    if (e.isComposing || e.keyCode === 229) return;
    if (e.key === "Enter") {
      pending.push({ kind: "key", key: "return" });
      e.preventDefault();
    } else if (e.key === "Backspace") {
      pending.push({ kind: "key", key: "backspace" });
      e.preventDefault();
    } else if (e.key === "F2") {
      pending.push({ kind: "key", key: "romaji" });
      e.preventDefault();
    }
  });
  textInput.addEventListener("paste", (e) => {
    const text = (e.clipboardData && e.clipboardData.getData("text/plain")) || "";
    pending.push({ kind: "paste", text });
    e.preventDefault();
  });

  // ---------------------------------------------------------------- sound

  // Browsers keep audio silent until the player touches the page: the
  // context is made (or resumed) on the first touch or key.
  const audio = {
    context: null,
    master: null,
    volume: 1,
    buffers: new Map(), // id -> AudioBuffer | Promise
    unlock() {
      if (scripted) return;
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        this.context = new Context();
        this.master = this.context.createGain();
        this.master.gain.value = this.volume;
        this.master.connect(this.context.destination);
        for (const [id, entry] of this.buffers) if (entry.bytes) this.decode(id, entry.bytes);
      }
      if (this.context.state === "suspended") this.context.resume();
    },
    decode(id, bytes) {
      const entry = { bytes, buffer: null, waiting: [] };
      this.buffers.set(id, entry);
      if (!this.context) return;
      this.context.decodeAudioData(bytes.slice().buffer).then(
        (buffer) => {
          entry.buffer = buffer;
          entry.bytes = null;
          for (const play of entry.waiting.splice(0)) play();
        },
        () => this.buffers.delete(id),
      );
    },
    play(id, loop, pitch, pan, gain) {
      const entry = this.buffers.get(id);
      if (!entry || !this.context) return;
      const start = () => {
        const source = this.context.createBufferSource();
        source.buffer = entry.buffer;
        source.loop = loop;
        source.playbackRate.value = pitch > 0 ? pitch : 1;
        const gainNode = this.context.createGain();
        gainNode.gain.value = gain;
        let tail = gainNode;
        if (this.context.createStereoPanner) {
          const panner = this.context.createStereoPanner();
          panner.pan.value = Math.max(-1, Math.min(1, pan));
          gainNode.connect(panner);
          tail = panner;
        }
        source.connect(gainNode);
        tail.connect(this.master);
        source.start();
      };
      if (entry.buffer) start();
      else entry.waiting.push(start);
    },
    setVolume(v) {
      this.volume = v;
      if (this.master) this.master.gain.value = v;
    },
    stopAll() {
      if (!this.context) return;
      // A fresh master gain: whatever played through the old one is cut off.
      this.master.disconnect();
      this.master = this.context.createGain();
      this.master.gain.value = this.volume;
      this.master.connect(this.context.destination);
    },
  };
  page.audio = audio;
  window.addEventListener("keydown", () => audio.unlock(), { capture: true });

  // ---------------------------------------------------------------- network

  // One fetch per request, answered exactly once: whichever comes first of
  // the whole answer (ok: any status), a timeout, the body cap or a network
  // error settles it. The outcome waits in `completed` for the next frame.
  const http = {
    completed: [],
    start(id, url, connectTimeoutMs, readTimeoutMs, maxBytes) {
      const controller = new AbortController();
      let settled = false;
      let timer = null;
      const settle = (result) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        controller.abort();
        this.completed.push(Object.assign({ id }, result));
      };
      const arm = (ms, why) => {
        clearTimeout(timer);
        if (ms > 0) timer = setTimeout(() => settle({ ok: false, status: 0, error: why }), ms);
      };
      arm(connectTimeoutMs, "connection timed out");
      fetch(url, { signal: controller.signal, credentials: "same-origin", cache: "no-store" })
        .then(async (response) => {
          arm(readTimeoutMs, "answer timed out");
          const chunks = [];
          let size = 0;
          const reader = response.body ? response.body.getReader() : null;
          while (reader) {
            const { done, value } = await reader.read();
            if (done) break;
            size += value.length;
            if (maxBytes > 0 && size > maxBytes) {
              settle({ ok: false, status: response.status, error: "answer too large" });
              return;
            }
            chunks.push(value);
            arm(readTimeoutMs, "answer timed out");
          }
          const body = new Uint8Array(size);
          let at = 0;
          for (const c of chunks) {
            body.set(c, at);
            at += c.length;
          }
          settle({ ok: true, status: response.status, body, error: "" });
        })
        .catch((e) => settle({ ok: false, status: 0, error: (e && e.message) || "network error" }));
    },
    take() {
      return this.completed.splice(0, this.completed.length);
    },
  };
  page.http = http;

  // ---------------------------------------------------------------- the writable folder

  // Every file of the writable folder is one IndexedDB record (path -> bytes).
  // An fsync under the folder sweeps it (library_solochain.js): what changed
  // is written, and the fsync returns once the transaction has completed.
  // Files that change without one (appended logs) are swept every few
  // seconds and when the page is hidden. No IndexedDB (private browsing,
  // storage refused): the folder lives in memory, nothing is kept and a
  // durable write fails, as in an unwritable folder.
  const folder = {
    db: null,
    saved: new Map(), // path -> what was last written (see mark)
    open() {
      return new Promise((resolve) => {
        let request;
        try {
          request = indexedDB.open(scripted ? "solochain-script" : "solochain", 1);
        } catch (e) {
          resolve(null);
          return;
        }
        request.onupgradeneeded = () => request.result.createObjectStore("files");
        request.onsuccess = () => resolve((this.db = request.result));
        request.onerror = () => resolve(null);
        request.onblocked = () => resolve(null);
      });
    },
    // A script starts from an empty folder, as a headless run with a new
    // --data-dir does, in a database of its own.
    clearForScript() {
      if (!this.db || !scripted) return Promise.resolve();
      return new Promise((resolve) => {
        const tx = this.db.transaction("files", "readwrite");
        tx.objectStore("files").clear();
        tx.oncomplete = tx.onerror = tx.onabort = () => resolve();
      });
    },
    readAll() {
      if (!this.db) return Promise.resolve(new Map());
      return new Promise((resolve) => {
        const files = new Map();
        const tx = this.db.transaction("files", "readonly");
        const cursor = tx.objectStore("files").openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) return;
          files.set(c.key, c.value);
          c.continue();
        };
        tx.oncomplete = () => resolve(files);
        tx.onerror = tx.onabort = () => resolve(new Map());
      });
    },
    write(changes) {
      if (!this.db || changes.length === 0) return Promise.resolve(!!this.db);
      return new Promise((resolve) => {
        let tx;
        try {
          tx = this.db.transaction("files", "readwrite", { durability: "strict" });
        } catch (e) {
          resolve(false);
          return;
        }
        const store = tx.objectStore("files");
        for (const { path, bytes } of changes) {
          if (bytes) store.put(bytes, path);
          else store.delete(path);
        }
        tx.oncomplete = () => resolve(true);
        tx.onerror = tx.onabort = () => resolve(false);
      });
    },
    // What a sweep compares: a file replaced (a new node), resized or
    // touched is written again; a small one is also compared byte for byte,
    // since two writes within one millisecond keep the time.
    mark(st) {
      return { ino: st.ino, size: st.size, mtime: st.mtime.getTime() };
    },
    unchanged(path, st) {
      const before = this.saved.get(path);
      if (!before || before.ino !== st.ino || before.size !== st.size || before.mtime !== st.mtime.getTime()) return false;
      if (!before.bytes) return true;
      const now = Module.FS.readFile(DATA_DIR + "/" + path);
      return now.length === before.bytes.length && now.every((b, i) => b === before.bytes[i]);
    },
    remember(path, st, bytes) {
      this.saved.set(path, Object.assign(this.mark(st), { bytes: bytes.length <= SMALL_FILE ? bytes : null }));
    },
    list(dir = DATA_DIR, prefix = "", out = []) {
      const FS = Module.FS;
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const full = dir + "/" + name;
        const st = FS.stat(full);
        if (FS.isDir(st.mode)) this.list(full, prefix + name + "/", out);
        else if (FS.isFile(st.mode)) out.push({ path: prefix + name, st });
      }
      return out;
    },
    // Writes every file that changed since it was last written, and removes
    // the records of files that are gone; true once IndexedDB has it all.
    async sweep() {
      if (!this.db || !Module.FS) return false;
      const present = new Set();
      const changes = [];
      for (const { path, st } of this.list()) {
        present.add(path);
        if (!this.unchanged(path, st)) changes.push({ path, st, bytes: Module.FS.readFile(DATA_DIR + "/" + path) });
      }
      for (const path of this.saved.keys()) if (!present.has(path)) changes.push({ path, bytes: null });
      if (!(await this.write(changes))) return false;
      for (const c of changes) {
        if (c.bytes) this.remember(c.path, c.st, c.bytes);
        else this.saved.delete(c.path);
      }
      return true;
    },
  };
  page.folder = folder;

  // ---------------------------------------------------------------- sharing and links

  page.openUrl = (url) => {
    const opened = window.open(url, "_blank", "noopener,noreferrer");
    return opened !== null || true;
  };

  // The result's picture and message: the system share sheet where the
  // browser has one that takes files, else a download and the message on the
  // clipboard.
  page.share = async (imagePath, message) => {
    let file = null;
    try {
      const bytes = Module.FS.readFile(imagePath);
      file = new File([bytes], imagePath.split("/").pop(), { type: "image/jpeg" });
    } catch (e) {
      file = null;
    }
    if (file && navigator.canShare && navigator.canShare({ files: [file] })) {
      try {
        await navigator.share({ files: [file], text: message });
        return;
      } catch (e) {
        if (e && e.name === "AbortError") return;
      }
    }
    if (file) {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(file);
      link.download = file.name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(message).catch(() => {});
  };

  // ---------------------------------------------------------------- loading

  async function fetchWithProgress(url, expectedSize, onProgress) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ": HTTP " + response.status);
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
      if (onProgress && expectedSize > 0) onProgress(Math.min(1, size / expectedSize));
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes;
  }

  // assets.pack: the game's resource files back to back, assets.json says
  // where each one starts.
  async function loadAssets(site) {
    const bytes = await fetchWithProgress("assets.pack", site.pack.size, null);
    const files = [];
    for (const f of site.pack.files) files.push({ path: f.path, bytes: bytes.subarray(f.offset, f.offset + f.size) });
    return files;
  }

  // The browser draws the labels with the game's own font.
  async function loadFonts(files) {
    const families = new Map();
    let n = 0;
    for (const f of files) {
      if (!/\.(ttf|otf)$/i.test(f.path)) continue;
      const family = "solochain-font-" + n++;
      const face = new FontFace(family, f.bytes.slice().buffer);
      await face.load();
      document.fonts.add(face);
      families.set(ASSETS_DIR + "/" + f.path, family);
    }
    return families;
  }

  async function loadScript() {
    if (!scripted) return null;
    const url = new URL(config.script, location.href);
    // A script drives the whole page: only our own or an inline one.
    if (url.protocol !== "data:" && url.origin !== location.origin) throw new Error("the script must come from this site or a data: URL");
    const response = await fetch(url.href, { cache: "no-store" });
    if (!response.ok) throw new Error("script: HTTP " + response.status);
    return response.text();
  }

  // The dictionary's working copy lives in the writable folder; only a
  // browser that has none yet downloads the shipped database.
  async function loadDictionary(site, stored) {
    const copy = stored.get("dictionary_master.db");
    if (copy && copy.length === site.dictionary.size) return null;
    progress.hidden = false;
    say(config.lang === "en" ? "Loading the dictionary…" : "辞書を読み込んでいます…");
    const bytes = await fetchWithProgress(DICTIONARY, site.dictionary.size, (f) => {
      progressBar.style.width = (f * 100).toFixed(1) + "%";
    });
    progress.hidden = true;
    say("");
    return bytes;
  }

  function writeFile(path, bytes) {
    const FS = Module.FS;
    const parts = path.split("/").filter(Boolean);
    let dir = "";
    for (const p of parts.slice(0, -1)) {
      dir += "/" + p;
      try {
        FS.mkdir(dir);
      } catch (e) {
        // there already
      }
    }
    FS.writeFile(path, bytes);
  }

  function commandLine(scriptText) {
    const args = ["--assets", ASSETS_DIR, "--data-dir", DATA_DIR, "--keyword-endpoint", config.endpoint];
    if (config.lang) args.push("--lang", config.lang);
    else args.push("--lang", (navigator.language || "").toLowerCase().startsWith("ja") ? "ja" : "en");
    if (config.showAds) args.push("--show-ads");
    if (scriptText !== null) {
      args.push("--headless", "--script", "/script.txt", "--out", OUT_DIR);
      if (config.seed !== null) args.push("--seed", config.seed);
    }
    const [w, h] = layout.chooseBufferSize();
    args.push("--size", w + "x" + h);
    return args;
  }

  // ---------------------------------------------------------------- script results

  page.scriptFinished = (status, message) => {
    const FS = Module.FS;
    const outputs = document.getElementById("outputs");
    let events = "";
    try {
      events = FS.readFile(OUT_DIR + "/events.jsonl", { encoding: "utf8" });
    } catch (e) {
      events = "";
    }
    document.getElementById("events").textContent = events;
    let names = [];
    try {
      names = FS.readdir(OUT_DIR).filter((n) => n !== "." && n !== "..");
    } catch (e) {
      names = [];
    }
    for (const name of names.sort()) {
      const base = name.replace(/\.[^.]*$/, "");
      if (/\.png$/i.test(name)) {
        const img = document.createElement("img");
        img.id = "shot-" + base;
        img.src = URL.createObjectURL(new Blob([FS.readFile(OUT_DIR + "/" + name)], { type: "image/png" }));
        outputs.appendChild(img);
      } else if (name !== "events.jsonl") {
        const pre = document.createElement("pre");
        pre.id = "dump-" + base;
        pre.textContent = FS.readFile(OUT_DIR + "/" + name, { encoding: "utf8" });
        outputs.appendChild(pre);
      }
    }
    document.title = status === 0 ? "script done" : "script failed: " + message;
  };

  // ---------------------------------------------------------------- start

  page.titleShown = () => {
    if (page.timing.firstTitleFrame !== null) return;
    requestAnimationFrame(() => {
      page.timing.firstTitleFrame = performance.now();
      page.timing.bytesBeforeTitle = performance
        .getEntriesByType("resource")
        .concat(performance.getEntriesByType("navigation"))
        .filter((e) => !e.name.endsWith(DICTIONARY))
        .reduce((sum, e) => sum + (e.transferSize || 0), 0);
    });
  };

  page.hideSplash = () => splash.classList.add("gone");

  // One engine step per animation frame, with the real time since the last
  // one; a step that waits for IndexedDB holds the next frame back.
  // A step that waits for IndexedDB holds the next frame back; the browser
  // tests ask for the scene only between two steps.
  let stepping = Promise.resolve();
  page.runFrames = () => {
    let last = null;
    const step = (now) => {
      const dt = last === null ? 1 / 60 : Math.min(0.25, (now - last) / 1000);
      last = now;
      stepping = Promise.resolve(Module.ccall("solochain_frame", null, ["number"], [dt], { async: true }));
      stepping.then(
        () => requestAnimationFrame(step),
        (e) => fail("the game stopped: " + ((e && e.message) || e)),
      );
    };
    requestAnimationFrame(step);
    document.addEventListener("visibilitychange", () => {
      const shown = document.visibilityState === "visible" ? 1 : 0;
      stepping = stepping.then(() => Module.ccall("solochain_set_foreground", null, ["number"], [shown]));
    });
  };
  page.sceneJson = async () => {
    await stepping;
    return JSON.parse(Module.ccall("solochain_scene_json", "string", [], []));
  };

  async function start() {
    layout.fit();
    window.addEventListener("resize", () => layout.fit());
    if (!bare && "serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("sw.js").catch(() => {});
    }
    let site = { pack: { size: 0, files: [] }, dictionary: { size: 0 } };
    try {
      if (!bare) site = await (await fetch("site.json", { cache: "no-cache" })).json();
    } catch (e) {
      fail("could not load the game (" + e.message + ")");
      return;
    }
    const [assets, scriptText, stored, families] = await Promise.all([
      bare ? [] : loadAssets(site),
      loadScript(),
      folder.open().then(() => folder.clearForScript()).then(() => folder.readAll()),
      null,
    ]).catch((e) => {
      fail(e.message);
      return [null];
    });
    if (!assets) return;
    page.fontFamilies = await loadFonts(assets);
    void families;
    let dictionary = null;
    try {
      if (!bare) dictionary = await loadDictionary(site, stored);
    } catch (e) {
      // The game still starts; lookups then find nothing in the dictionary.
      progress.hidden = true;
      say("");
    }

    window.Module = {
      canvas,
      noInitialRun: true,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onRuntimeInitialized() {
        try {
          begin();
        } catch (e) {
          fail("the game could not start: " + ((e && e.message) || e));
        }
      },
    };
    function begin() {
        const FS = Module.FS;
        for (const dir of [ASSETS_DIR, DATA_DIR, OUT_DIR]) FS.mkdir(dir);
        for (const f of assets) writeFile(ASSETS_DIR + "/" + f.path, f.bytes);
        if (dictionary) writeFile(ASSETS_DIR + "/" + DICTIONARY, dictionary);
        for (const [path, bytes] of stored) {
          writeFile(DATA_DIR + "/" + path, bytes);
          folder.remember(path, FS.stat(DATA_DIR + "/" + path), bytes);
        }
        if (scriptText !== null) FS.writeFile("/script.txt", scriptText);
        const [w, h] = layout.chooseBufferSize();
        canvas.width = w;
        canvas.height = h;
        setInterval(() => folder.sweep(), 5000);
        document.addEventListener("visibilitychange", () => {
          if (document.visibilityState === "hidden") folder.sweep();
        });
        Module.callMain(commandLine(scriptText));
        page.started = true;
    }
    const script = document.createElement("script");
    script.src = program;
    script.onerror = () => fail("could not load " + program);
    document.body.appendChild(script);
  }

  start();
})();
