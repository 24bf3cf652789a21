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
  const DICTIONARY_COPY = "dictionary_master.db";
  const SMALL_FILE = 1 << 20;
  // The dictionary's download is given up when no byte has come for this
  // long: a slow network that still makes progress may take minutes, but a
  // peer that stops sending must not hold the player's input. The browser
  // tests shorten it (window.SolochainPageOptions, set before the page loads);
  // nothing can make it longer.
  const DICTIONARY_STALL_MS = 20000;
  // How long the player is told that the dictionary could not be had.
  const DICTIONARY_FAILED_MS = 5000;
  // The same for the game's files (assets.pack), which the game cannot
  // start without: the page then says so and offers to load it again.
  const ASSETS_STALL_MS = 20000;

  const query = new URLSearchParams(location.search);
  const config = {
    lang: query.get("lang") === "en" ? "en" : query.get("lang") === "ja" ? "ja" : null,
    endpoint: query.get("endpoint") || new URL("./", location.href).href,
    showAds: query.has("show-ads"),
    script: query.get("script"),
    seed: query.get("seed"),
  };
  // The game's language when the address does not say: the browser's.
  const language = config.lang || ((navigator.language || "").toLowerCase().startsWith("ja") ? "ja" : "en");
  const pageOptions = window.SolochainPageOptions || {};
  const stallMs = (asked, longest) => (Number(asked) > 0 ? Math.min(longest, Number(asked)) : longest);
  const dictionaryStallMs = stallMs(pageOptions.dictionaryStallMs, DICTIONARY_STALL_MS);
  const assetsStallMs = stallMs(pageOptions.assetsStallMs, ASSETS_STALL_MS);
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
  const splashRetry = document.getElementById("splash-retry");
  // The fonts the head already asks for (pack-site names them there and in site.json).
  const headFonts = Array.from(document.querySelectorAll('link[rel="preload"][as="font"]'), (l) => l.getAttribute("href"));

  const page = (window.SolochainPage = {
    config,
    scripted,
    timing: { titleDrawn: null, firstTitleFrame: null, bytesBeforeTitle: null },
    afterTitle: [], // work that waits until the title is on screen
  });

  function say(text) {
    splashMessage.textContent = text;
  }

  function fail(text) {
    say(text);
    if (scripted) document.title = "script failed: " + text;
  }

  // The game's files could not be had: the game cannot start, so the
  // player is told so plainly and may load the page again.
  function failToLoad(why) {
    console.warn("the game's files could not be loaded:", why);
    if (scripted) {
      fail(why);
      return;
    }
    say(
      language === "en"
        ? "The game's files could not be loaded.\nCheck the connection and try again."
        : "ゲームのファイルを読み込めませんでした。\n通信を確かめて、もう一度お試しください。",
    );
    splashMessage.setAttribute("role", "alert");
    if (splashRetry) {
      splashRetry.textContent = language === "en" ? "Try again" : "もう一度読み込む";
      splashRetry.onclick = () => location.reload();
      splashRetry.hidden = false;
    }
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
  // it between two steps, on its own thread of control. It also waits while
  // a large file of the writable folder is still on its way from IndexedDB
  // (the dictionary's copy, see begin): only input leads the game to it.
  const pending = (page.input = []);
  page.filesOnTheirWay = 0;
  page.takeInput = () => (page.filesOnTheirWay > 0 ? undefined : pending.shift());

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
          settle({ ok: true, status: response.status, body: joined(chunks, size), error: "" });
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
  // is written, and the game's next step waits until the transaction has
  // completed (commit, committed). Files that change without one (appended
  // logs) are swept every few seconds and when the page is hidden. No IndexedDB (private browsing,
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
    // Large files are kept as Blobs (see write) and come back as Blobs, to
    // be read when wanted; small ones (and those of earlier versions) as
    // byte arrays.
    readAll() {
      if (!this.db) return Promise.resolve(new Map());
      // Two requests in all, not one task per record as a cursor takes.
      return new Promise((resolve) => {
        const files = new Map();
        const tx = this.db.transaction("files", "readonly");
        const store = tx.objectStore("files");
        const keys = store.getAllKeys();
        const values = store.getAll();
        tx.oncomplete = () => {
          keys.result.forEach((key, i) => files.set(key, values.result[i]));
          resolve(files);
        };
        tx.onerror = tx.onabort = () => resolve(new Map());
      }).then((files) => {
        for (const [path, value] of files) if (!(value instanceof Blob || value instanceof Uint8Array)) files.delete(path);
        return files;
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
        // A large file goes in as a Blob: IndexedDB keeps it beside the
        // database and reads it back without decoding it on the page's
        // thread (the dictionary's 24 MB took 45 ms as a byte array).
        for (const { path, bytes } of changes) {
          if (bytes) store.put(bytes.length > SMALL_FILE ? new Blob([bytes]) : bytes, path);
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
    // One sweep at a time, each against what the last one wrote; the
    // promise says whether IndexedDB has it all.
    sweeping: Promise.resolve(),
    sweep() {
      // A sweep that fails (a file that cannot be read) stored nothing.
      this.sweeping = this.sweeping.then(() => this.sweepNow()).catch(() => false);
      return this.sweeping;
    },
    async sweepNow() {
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
    // An fsync's sweep: started now, from the game's own step; false at once
    // when nothing can be kept. The sweep runs once the step has returned, so
    // it stores the folder as the step left it.
    pendingCommit: null,
    commit() {
      if (!this.db) return false;
      this.pendingCommit = this.sweep();
      return true;
    },
    // Settles once IndexedDB has what every fsync so far asked for (or the
    // write failed: what it missed is written again by the next sweep).
    committed() {
      const pending = this.pendingCommit;
      this.pendingCommit = null;
      return pending ? pending.then(() => undefined) : Promise.resolve();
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

  // With a stall time (ms), the transfer is aborted once nothing has come
  // for that long, the answer's headers included.
  async function fetchBytes(url, expectedSize, onProgress, stallMs = 0) {
    const controller = new AbortController();
    let timer = null;
    const stillComing = () => {
      clearTimeout(timer);
      if (stallMs > 0) timer = setTimeout(() => controller.abort(), stallMs);
    };
    stillComing();
    try {
      const response = await fetch(url, { signal: controller.signal });
      if (!response.ok) throw new Error(url + ": HTTP " + response.status);
      // Read whole unless it is watched as it comes.
      if (!(onProgress || stallMs > 0) || !response.body) return new Uint8Array(await response.arrayBuffer());
      const reader = response.body.getReader();
      const chunks = [];
      let size = 0;
      for (;;) {
        stillComing();
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        size += value.length;
        if (onProgress && expectedSize > 0) onProgress(Math.min(1, size / expectedSize));
      }
      return joined(chunks, size);
    } catch (e) {
      throw controller.signal.aborted ? new Error(url + ": nothing came for " + stallMs / 1000 + " s") : e;
    } finally {
      clearTimeout(timer);
    }
  }

  function joined(chunks, size) {
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes;
  }

  // The program's WebAssembly is fetched and compiled from the first
  // moment, beside its JavaScript and the game's files.
  function compileProgram(url) {
    const whole = () =>
      fetch(url, { credentials: "same-origin" })
        .then((r) => {
          if (!r.ok) throw new Error(url + ": HTTP " + r.status);
          return r.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes));
    if (!WebAssembly.compileStreaming) return whole();
    // Streaming needs the server to say application/wasm; any other answer compiles whole.
    return WebAssembly.compileStreaming(fetch(url, { credentials: "same-origin" })).catch(whole);
  }

  // The program (solochain.js and its WebAssembly) starts loading at once
  // and compiles while the game's files come in.
  function loadProgram() {
    const compiled = compileProgram(program.replace(/\.js$/, ".wasm"));
    return new Promise((resolve, reject) => {
      window.Module = {
        instantiateWasm(imports, receive) {
          compiled
            .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
            .catch((e) => reject(new Error("could not load the game's code (" + ((e && e.message) || e) + ")")));
          return {};
        },
        canvas,
        noInitialRun: true,
        print: (t) => console.log(t),
        printErr: (t) => console.warn(t),
        // A trap after the program resumed from a wait reaches no caller.
        onAbort: (what) => fail("the game stopped: " + what),
        onRuntimeInitialized() {
          performance.mark("runtime ready");
          resolve();
        },
      };
      const script = document.createElement("script");
      script.src = program;
      script.onerror = () => reject(new Error("could not load " + program));
      document.body.appendChild(script);
    });
  }

  // assets.pack: the game's resource files back to back; site.json says
  // where each one starts. The fonts come as files of their own (the game
  // reads them too), asked for at once when the head names them. A transfer
  // that stalls (nothing for assetsStallMs) or breaks off is given up, and so
  // is one of another size than site.json gives: nothing of it reaches the
  // game.
  async function loadAssets(sitePromise) {
    const watched = (url) =>
      fetchBytes(url, 0, null, assetsStallMs).catch((e) => {
        throw new LoadFailure((e && e.message) || String(e));
      });
    const pack = watched("assets.pack");
    const early = new Map(headFonts.map((path) => [path, watched(path)]));
    const site = await sitePromise;
    const fonts = site.fonts.map((f) => (early.get(f.path) || watched(f.path)).then((bytes) => ({ path: f.path, bytes, size: f.size })));
    const bytes = await pack;
    performance.mark("assets.pack");
    if (bytes.length !== site.pack.size) throw new LoadFailure("assets.pack: " + bytes.length + " bytes, not " + site.pack.size);
    const files = site.pack.files.map((f) => ({ path: f.path, bytes: bytes.subarray(f.offset, f.offset + f.size) }));
    for (const f of await Promise.all(fonts)) {
      if (f.bytes.length !== f.size) throw new LoadFailure(f.path + ": " + f.bytes.length + " bytes, not " + f.size);
      files.push({ path: f.path, bytes: f.bytes });
    }
    return files;
  }

  // The game's own files did not come (see failToLoad).
  class LoadFailure extends Error {}

  // The browser draws the labels with the game's own fonts, loaded by URL
  // (the head asks for them at once): the browser decodes them beside the
  // page's thread, while the program compiles. A face made from bytes would
  // be decoded on the page's thread, a fifth of a later visit's start.
  async function loadFonts(sitePromise) {
    let n = 0;
    const load = (path) => {
      const face = new FontFace("solochain-font-" + n++, "url(" + encodeURI(path) + ")");
      return face.load().catch((e) => {
        throw new LoadFailure(path + ": " + ((e && e.message) || e));
      });
    };
    const early = new Map(headFonts.map((path) => [path, load(path)]));
    const site = await sitePromise;
    const families = new Map();
    await Promise.all(
      site.fonts.map(async (f) => {
        const face = await (early.get(f.path) || load(f.path));
        document.fonts.add(face);
        families.set(ASSETS_DIR + "/" + f.path, face.family);
      }),
    );
    performance.mark("fonts");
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

  // The dictionary's working copy lives in the writable folder. A browser
  // that has none yet (or one of another size than the shipped database)
  // downloads the shipped database once and keeps it there as the working
  // copy, so that later visits start from it: in play, once the title is on
  // screen, with a progress bar over it (see fetchDictionary). A script starts
  // from an empty folder: the shipped database goes among the resources
  // before the game starts, and the game makes its copy, as a headless run
  // on the desktop.
  function needsDictionary(site, stored) {
    if (scripted) return true;
    const copy = stored.get(DICTIONARY_COPY);
    const copySize = copy instanceof Blob ? copy.size : copy ? copy.length : -1;
    return copySize !== site.dictionary.size;
  }

  // The shipped database's bytes; null when it cannot be had (an error, a
  // transfer that stalls, or bytes of another size than the shipped
  // database's): the player is told so for a few seconds and the game plays
  // on, lookups then finding nothing in the dictionary.
  async function downloadDictionary(site) {
    progress.dataset.label = language === "en" ? "Loading the dictionary…" : "辞書を読み込んでいます…";
    progress.classList.remove("failed");
    progress.setAttribute("role", "progressbar");
    progressBar.style.width = "0";
    progress.hidden = false;
    try {
      const bytes = await fetchBytes(
        DICTIONARY,
        site.dictionary.size,
        (f) => {
          progressBar.style.width = (f * 100).toFixed(1) + "%";
        },
        dictionaryStallMs,
      );
      if (bytes.length !== site.dictionary.size) throw new Error(DICTIONARY + ": " + bytes.length + " bytes, not " + site.dictionary.size);
      performance.mark("dictionary");
      progress.hidden = true;
      return bytes;
    } catch (e) {
      console.warn("the dictionary could not be loaded:", (e && e.message) || e);
      progress.dataset.label =
        language === "en"
          ? "The dictionary could not be loaded.\nIt will be tried again next time."
          : "辞書を読み込めませんでした。\n次に開いたときにもう一度試します。";
      progress.classList.add("failed");
      progress.setAttribute("role", "alert");
      setTimeout(() => (progress.hidden = true), DICTIONARY_FAILED_MS);
      return null;
    }
  }

  // In play: the working copy is downloaded after the title, and input waits
  // until it is in place (only input leads the game to the dictionary), then
  // it is stored. Without the network an earlier copy (one of another
  // size) serves for this visit.
  function fetchDictionary(site, earlier) {
    page.filesOnTheirWay++;
    downloadDictionary(site)
      .then((bytes) => {
        if (bytes) {
          writeFile(DATA_DIR + "/" + DICTIONARY_COPY, bytes, true);
          folder.sweep();
        } else if (earlier) {
          keepStored(DICTIONARY_COPY, earlier);
        }
      })
      .finally(() => page.filesOnTheirWay--);
  }

  // A file handed over whole (own) is kept as it is, not copied: the
  // resources and the dictionary, which nothing else holds.
  function writeFile(path, bytes, own = false) {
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
    FS.writeFile(path, bytes, { canOwn: own });
  }

  function commandLine(scriptText) {
    const args = ["--assets", ASSETS_DIR, "--data-dir", DATA_DIR, "--keyword-endpoint", config.endpoint];
    args.push("--lang", language);
    if (config.showAds) args.push("--show-ads");
    if (scriptText !== null) {
      args.push("--headless", "--script", "/script.txt", "--out", OUT_DIR);
      if (config.seed !== null) args.push("--seed", config.seed);
    }
    args.push("--size", canvas.width + "x" + canvas.height);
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
    const title = status === 0 ? "script done" : "script failed: " + message;
    folder.committed().then(() => (document.title = title));
  };

  // ---------------------------------------------------------------- start

  page.titleShown = () => {
    if (page.timing.titleDrawn !== null) return;
    page.timing.titleDrawn = performance.now();
    performance.mark("title drawn");
    // The service worker keeps the game for visits without a network; it
    // is set up once the title is shown, so that its copies of the files
    // do not compete with the first start.
    if ("serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("sw.js").catch(() => {});
    }
    // The title is on screen once the browser has painted the frame it was
    // drawn for: at the next animation frame after that one (as the
    // baseline page measures itself). Drawn outside an animation frame (the
    // first steps), it is painted at the coming one.
    const onScreen = () => {
      page.timing.firstTitleFrame = performance.now();
      page.timing.bytesBeforeTitle = performance
        .getEntriesByType("resource")
        .concat(performance.getEntriesByType("navigation"))
        .filter((e) => !e.name.endsWith(DICTIONARY))
        .reduce((sum, e) => sum + (e.transferSize || 0), 0);
      for (const work of page.afterTitle.splice(0)) setTimeout(work, 0);
    };
    requestAnimationFrame(inAnimationFrame ? onScreen : () => requestAnimationFrame(onScreen));
  };

  page.hideSplash = () => {
    performance.mark("first frame");
    splash.classList.add("gone");
    stage.classList.remove("covered");
  };

  // One engine step per animation frame, with the real time since the last
  // one; a step whose durable writes are not yet in IndexedDB holds the
  // next one back (so the game goes on only from what is stored), and the
  // browser tests ask for the scene only between two steps.
  //
  // The first frame on screen is the title's: as soon as the game has
  // started, the page steps it at a frame's pace of virtual time until the
  // title is drawn (the splash scene hands over to it within a few steps
  // here, its sounds being only handed to the browser) and only then gives
  // the browser its turn, which shows the last frame drawn. The splash's
  // frames are never on screen; the page's own splash covers the wait.
  const FIRST_STEPS = 10;
  // A frame that does not pause runs at once, and one that traps throws at
  // once: the executor makes either a promise, so that a trap is reported.
  const oneStep = (dt) =>
    new Promise((resolve) => resolve(Module.ccall("solochain_frame", null, ["number"], [dt], { async: true }))).then(
      () => folder.committed(),
    );
  let stepping = Promise.resolve();
  let inAnimationFrame = false;
  page.runFrames = () => {
    let last = null;
    const step = (now) => {
      const dt = last === null ? 1 / 60 : Math.min(0.25, (now - last) / 1000);
      last = now;
      inAnimationFrame = true;
      try {
        stepping = oneStep(dt);
      } finally {
        inAnimationFrame = false;
      }
      next();
    };
    const next = () =>
      stepping.then(
        () => requestAnimationFrame(step),
        (e) => fail("the game stopped: " + ((e && e.message) || e)),
      );
    const firstSteps = async () => {
      await folder.committed(); // what main wrote
      for (let i = 0; i < FIRST_STEPS && page.timing.titleDrawn === null; ++i) await oneStep(1 / 60);
      last = performance.now();
    };
    // After main has returned (this is called from within it).
    queueMicrotask(() => {
      stepping = firstSteps();
      next();
    });
    document.addEventListener("visibilitychange", () => {
      const shown = document.visibilityState === "visible" ? 1 : 0;
      stepping = stepping
        .then(() => Module.ccall("solochain_set_foreground", null, ["number"], [shown]))
        .then(() => folder.committed());
    });
  };
  page.sceneJson = async () => {
    await stepping;
    return JSON.parse(Module.ccall("solochain_scene_json", "string", [], []));
  };

  // The canvas gets its pixels and its WebGL context at once, cleared to the
  // splash's white under the splash: the browser sets its drawing up while
  // the game's files load, instead of after the game's first frame (a
  // fifth of the start-up). The game's drawing takes this context; the
  // attributes are the ones it asks for (WebGraphicsDevice).
  function prepareCanvas() {
    const [w, h] = layout.chooseBufferSize();
    canvas.width = w;
    canvas.height = h;
    const gl = canvas.getContext("webgl2", {
      alpha: false,
      depth: false,
      stencil: false,
      antialias: false,
      premultipliedAlpha: false,
      preserveDrawingBuffer: false,
    });
    if (!gl) return;
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  }

  async function start() {
    // Everything that comes over the network or from storage is asked for
    // first; the canvas is set up while it is on its way.
    const program = loadProgram();
    const site = bare
      ? Promise.resolve({ pack: { size: 0, files: [] }, fonts: [], dictionary: { size: 0 } })
      : fetch("site.json", { cache: "no-cache" })
          .then((r) => {
            if (!r.ok) throw new Error("site.json: HTTP " + r.status);
            return r.json();
          })
          .catch((e) => {
            throw new Error("could not load the game (" + e.message + ")");
          });
    const assets = bare ? Promise.resolve([]) : loadAssets(site);
    const stored = folder
      .open()
      .then(() => folder.clearForScript())
      .then(() => folder.readAll())
      .then((files) => (performance.mark("folder read"), files));
    const scriptText = loadScript();
    layout.fit();
    window.addEventListener("resize", () => layout.fit());
    prepareCanvas();
    let loaded;
    try {
      loaded = await Promise.all([
        program,
        assets,
        loadFonts(site),
        stored,
        site,
        scriptText,
      ]);
    } catch (e) {
      if (e instanceof LoadFailure) failToLoad(e.message);
      else fail(e.message);
      return;
    }
    const [, files, families, storedFiles, siteFiles, script] = loaded;
    page.fontFamilies = families;
    try {
      let dictionary = null;
      if (!bare && needsDictionary(siteFiles, storedFiles)) {
        // A copy of another size is replaced.
        const earlier = storedFiles.get(DICTIONARY_COPY);
        storedFiles.delete(DICTIONARY_COPY);
        if (scripted) {
          dictionary = await downloadDictionary(siteFiles);
        } else {
          page.afterTitle.push(() => fetchDictionary(siteFiles, earlier));
        }
      }
      begin(files, storedFiles, dictionary, script);
    } catch (e) {
      fail("the game could not start: " + ((e && e.message) || e));
    }
  }

  // A large file of the writable folder (the dictionary's copy, 24 MB) is
  // read from IndexedDB while the game starts; input waits until it is in
  // place. One that cannot be read is dropped, so the next visit makes it again.
  function keepLater(path, blob) {
    page.filesOnTheirWay++;
    blob
      .arrayBuffer()
      .then((buffer) => {
        const full = DATA_DIR + "/" + path;
        const bytes = new Uint8Array(buffer);
        writeFile(full, bytes, true);
        folder.remember(path, Module.FS.stat(full), bytes);
        performance.mark("large file read");
      })
      .catch(() => folder.write([{ path, bytes: null }]))
      .finally(() => page.filesOnTheirWay--);
  }

  // A file of the writable folder as IndexedDB gave it back.
  function keepStored(path, value) {
    if (value instanceof Blob) {
      keepLater(path, value);
      return;
    }
    // Only a small file's bytes are remembered (to compare with), so a large one can be owned;
    // a large one kept as bytes by an earlier version is stored again, as a Blob.
    writeFile(DATA_DIR + "/" + path, value, value.length > SMALL_FILE);
    if (value.length <= SMALL_FILE) folder.remember(path, Module.FS.stat(DATA_DIR + "/" + path), value);
  }

  function begin(files, stored, dictionary, scriptText) {
    const FS = Module.FS;
    for (const dir of [ASSETS_DIR, DATA_DIR, OUT_DIR]) FS.mkdir(dir);
    for (const f of files) writeFile(ASSETS_DIR + "/" + f.path, f.bytes, true);
    for (const [path, value] of stored) keepStored(path, value);
    if (dictionary) writeFile(ASSETS_DIR + "/" + DICTIONARY, dictionary, true);
    if (scriptText !== null) FS.writeFile("/script.txt", scriptText);
    setInterval(() => folder.sweep(), 5000);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") folder.sweep();
    });
    performance.mark("files written");
    Module.callMain(commandLine(scriptText));
    performance.mark("main returned");
    page.started = true;
  }

  start();
})();
