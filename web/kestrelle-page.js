// kestrelle-page.js — the browser side of the game's page.
//
// Boot: the resource listing (files.json), the saved files from IndexedDB, the first screens'
// files (the rest come when a screen asks for them), the WebAssembly module; then main runs and
// the app hands itself back (Module.kestrellePage.serve) to be driven from here:
// - the frame loop on animation frames, sleeping while the screen is still and woken by input;
// - lifecycle: hidden or left (visibilitychange, pagehide) is a phone's suspend, so the game saves
//   and the saved files reach IndexedDB at once; shown again is resume; the browser's back gesture
//   (and Escape, through SDL) is the back key; the first touch lets sound play;
// - files a screen waits for, with a small progress mark, and files wanted soon, in the background;
// - the service worker (sw.js) keeps everything fetched and, once the player idles on the menu,
//   fetches the rest, so the next visit plays offline;
// - with ?driver, the test driver: kestrelle.drive(line) answers one driver line (virtual time).
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const driverMode = params.has('driver');
  const $ = id => document.getElementById(id);
  const ui = {
    canvas: $('canvas'), loading: $('loading'), bar: $('loadingBar'), text: $('loadingText'), mark: $('mark'),
    markArc: $('markArc'), markText: $('markText'), note: $('note'), ended: $('ended'), endedText: $('endedText'),
    dialog: $('dialog'), dialogTitle: $('dialogTitle'), dialogText: $('dialogText'), dialogButtons: $('dialogButtons'),
  };
  const RESOURCES = '/GameResources';
  const SAVED = '/kestrelle';
  const log = [];
  const say = line => { log.push(line); if (log.length > 400) log.shift(); };

  // What the page tells the tests and the benchmark (kestrelle.* below).
  const stats = { bootStart: performance.now(), firstFrameMs: null, frames: 0, frameMs: 0, frameMsMax: 0, fetched: [] };

  // ---------------------------------------------------------------- saved files (IndexedDB)
  // Each store holds one area of the app's files by path below /kestrelle; one transaction writes a
  // whole sync, so a cut one leaves the stores as they were (the old files survive, as on a disk
  // with the app's write-then-rename).
  const STORES = ['documents', 'caches', 'preferences', 'cloud'];
  function storeOf(rel) {
    if (rel === 'documents.preferences.json') return 'preferences';
    if (rel.startsWith('documents.caches/')) return 'caches';
    if (rel.startsWith('cloud/')) return 'cloud';
    return 'documents';
  }
  const skipped = rel => rel.startsWith('documents/tmp/') || rel.endsWith('.tmp');

  const storage = {
    db: null, synced: new Map(), running: null, again: false, timer: 0, writes: 0, cut: false,
    open() {
      return new Promise(resolve => {
        if (!self.indexedDB) return resolve(null);
        const req = indexedDB.open('kestrelle', 1);
        req.onupgradeneeded = () => { for (const s of STORES) if (!req.result.objectStoreNames.contains(s)) req.result.createObjectStore(s); };
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => resolve(null);
        req.onblocked = () => resolve(null);
      });
    },
    async load() {
      this.db = await this.open();
      if (!this.db) { say('storage: no IndexedDB here; progress lasts until the page closes'); return new Map(); }
      const tx = this.db.transaction(STORES, 'readonly');
      const files = new Map();
      await Promise.all(STORES.map(s => new Promise(resolve => {
        const req = tx.objectStore(s).openCursor();
        req.onsuccess = () => {
          const c = req.result;
          if (!c) return resolve();
          files.set(c.key, new Uint8Array(c.value));
          c.continue();
        };
        req.onerror = () => resolve();
      })));
      for (const [k, v] of files) this.synced.set(k, v);
      return files;
    },
    snapshot(FS) {
      const found = new Map();
      const walk = (dir, rel) => {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const p = `${dir}/${name}`, r = rel ? `${rel}/${name}` : name;
          const st = FS.stat(p);
          if (FS.isDir(st.mode)) walk(p, r);
          else if (FS.isFile(st.mode) && !skipped(r)) found.set(r, FS.readFile(p));
        }
      };
      try { walk(SAVED, ''); } catch (e) { say(`storage: cannot read ${SAVED}: ${e}`); }
      return found;
    },
    same(a, b) {
      if (!a || !b || a.length !== b.length) return false;
      for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
      return true;
    },
    // Writes what changed since the last sync in one transaction.
    async syncOnce(FS) {
      const now = this.snapshot(FS);
      const puts = [...now].filter(([k, v]) => !this.same(this.synced.get(k), v));
      const dels = [...this.synced.keys()].filter(k => !now.has(k));
      if (!puts.length && !dels.length) return;
      await new Promise((resolve, reject) => {
        const tx = this.db.transaction(STORES, 'readwrite');
        for (const [k, v] of puts) tx.objectStore(storeOf(k)).put(v, k);
        for (const k of dels) tx.objectStore(storeOf(k)).delete(k);
        tx.oncomplete = resolve;
        tx.onabort = tx.onerror = () => reject(tx.error || new Error('aborted'));
        if (this.cut) { tx.abort(); return; } // a test's write cut short
        if (tx.commit) tx.commit(); // hand it to the browser now: the page may be going away
      });
      this.synced = now;
      this.writes++;
    },
    sync(FS) {
      if (!this.db) return Promise.resolve();
      if (this.running) { this.again = true; return this.running; }
      this.running = (async () => {
        do {
          this.again = false;
          try { await this.syncOnce(FS); } catch (e) { say(`storage: a save did not reach IndexedDB (${e.message || e}); the last stored one stays`); }
        } while (this.again);
        this.running = null;
      })();
      return this.running;
    },
    schedule(FS, path) {
      if (!path.startsWith(`${SAVED}/`) || this.timer) return;
      this.timer = setTimeout(() => { this.timer = 0; this.sync(FS); }, 0);
    },
    flush(FS) { if (this.timer) { clearTimeout(this.timer); this.timer = 0; } return this.sync(FS); },
  };

  // ---------------------------------------------------------------- fetching
  const net = {
    listing: null, byPath: new Map(), cacheName: '', screen: new Map(), background: [], active: 0, retries: new Map(),
    url(f) { return `GameResources/${f.p}?v=${f.s}`; },
    // The bytes of one file, counting them as they come.
    async get(url, onBytes) {
      const res = await fetch(url);
      if (!res.ok) throw new Error(`${url}: HTTP ${res.status}`);
      if (!res.body || !onBytes) return new Uint8Array(await res.arrayBuffer());
      const reader = res.body.getReader(), parts = [];
      let n = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value); n += value.length; onBytes(value.length);
      }
      const out = new Uint8Array(n);
      let o = 0;
      for (const p of parts) { out.set(p, o); o += p.length; }
      return out;
    },
    // Without a service worker in charge yet (the first visit) the page keeps its own copies, so the
    // next visit finds them offline.
    async keep(url, bytes) {
      if (!self.caches || !this.cacheName || navigator.serviceWorker?.controller) return;
      try {
        const c = await caches.open(this.cacheName);
        await c.put(new URL(url, location.href).href, new Response(bytes));
      } catch (e) { /* no room: the network serves it next time */ }
    },
    async getAll(files, limit, onBytes) {
      const out = new Map(), queue = [...files];
      const worker = async () => {
        while (queue.length) {
          const f = queue.shift();
          const url = this.url(f);
          let bytes = null;
          for (let attempt = 0; !bytes; attempt++) {
            try { bytes = await this.get(url, onBytes); } catch (e) {
              if (attempt >= 3) throw e;
              await new Promise(r => setTimeout(r, 500 * 2 ** attempt));
            }
          }
          out.set(f.p, bytes);
          this.keep(url, bytes);
        }
      };
      await Promise.all(Array.from({ length: limit }, worker));
      return out;
    },
  };

  // ---------------------------------------------------------------- the module
  let M = null, page = 0, files = 0, served = false, ended = false;
  const writeFile = (path, bytes) => {
    const dir = path.slice(0, path.lastIndexOf('/'));
    if (dir) M.FS.mkdirTree(dir);
    M.FS.writeFile(path, bytes);
  };

  const arrived = (file, here) => M.ccall('kestrelle_file_arrived', null, ['number', 'string', 'number'], [files, file, here ? 1 : 0]);

  // A file the app asked for: a screen waits for it (screen) or it is wanted soon.
  function fetchFile(url, file, screen) {
    const entry = net.byPath.get(file.slice(RESOURCES.length + 1));
    const bytes = entry ? entry.b : 0;
    const job = { url: entry ? net.url(entry) : url, file, screen, bytes, got: 0, attempt: 0 };
    if (screen) { net.screen.set(file, job); run(job); showMark(); } else { net.background.push(job); pump(); }
  }
  function pump() {
    if (!net.backgroundOpen) return;
    while (net.active < 2 && net.background.length && !net.screen.size) {
      const job = net.background.shift();
      if (M.FS.analyzePath(job.file).exists) { arrived(job.file, true); continue; }
      net.active++;
      run(job).finally(() => { net.active--; pump(); });
    }
  }
  async function run(job) {
    const t0 = performance.now();
    try {
      const bytes = await net.get(job.url, n => { job.got += n; if (job.screen) showMark(); });
      writeFile(job.file, bytes);
      net.keep(job.url, bytes);
      stats.fetched.push({ file: job.file, bytes: bytes.length, ms: Math.round(performance.now() - t0), screen: job.screen });
      finish(job, true);
    } catch (e) {
      job.attempt++;
      if (job.screen && job.attempt >= 3) {
        // No network: the screen goes on without it, and it keeps coming in the background.
        say(`fetch: ${job.url} failed (${e.message}); trying again in the background`);
        note('No connection: the picture appears when the network is back.');
        finish(job, false);
        job.screen = false;
      }
      setTimeout(() => { job.got = 0; run(job); }, Math.min(30000, 1000 * 2 ** job.attempt));
    }
  }
  function finish(job, here) {
    if (job.screen) net.screen.delete(job.file);
    showMark();
    arrived(job.file, here);
    if (here && job.screen) prefetchNext(job.file);
    wake();
    pump();
  }
  // The next picture pair of a sequence, so the next level does not wait.
  function prefetchNext(file) {
    const m = /^(.*\/images\/)([a-z]_)?(\d+)_[ab]\.jpg$/.exec(file);
    if (!m) return;
    for (const side of ['a', 'b']) {
      const next = `${m[1]}${m[2] || ''}${Number(m[3]) + 1}_${side}.jpg`;
      const entry = net.byPath.get(next.slice(RESOURCES.length + 1));
      if (entry && !M.FS.analyzePath(next).exists && !net.background.some(j => j.file === next))
        net.background.push({ url: net.url(entry), file: next, screen: false, bytes: entry.b, got: 0, attempt: 0 });
    }
    pump();
  }

  let markTimer = 0;
  function showMark() {
    const jobs = [...net.screen.values()];
    if (!jobs.length) { clearTimeout(markTimer); markTimer = 0; ui.mark.hidden = true; return; }
    const total = jobs.reduce((s, j) => s + j.bytes, 0), got = jobs.reduce((s, j) => s + Math.min(j.got, j.bytes), 0);
    const share = total ? got / total : 0;
    ui.markArc.style.strokeDashoffset = String(125.7 * (1 - share));
    ui.markText.textContent = `${Math.round(share * 100)}%`;
    // A quick fetch shows no mark at all.
    if (ui.mark.hidden && !markTimer) markTimer = setTimeout(() => { markTimer = 0; if (net.screen.size) ui.mark.hidden = false; }, 150);
  }
  let noteTimer = 0;
  function note(text) {
    ui.note.textContent = text;
    ui.note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => { ui.note.hidden = true; }, 4000);
  }

  // ---------------------------------------------------------------- frame loop (real time)
  let raf = 0, timer = 0, suspended = false, lastInput = performance.now();
  function loop() {
    raf = 0; timer = 0;
    if (suspended || ended || !served) return;
    const t0 = performance.now();
    const wait = M._kestrelle_frame(page);
    const spent = performance.now() - t0;
    stats.frames++; stats.frameMs += spent; stats.frameMsMax = Math.max(stats.frameMsMax, spent);
    if (stats.firstFrameMs === null) stats.firstFrameMs = performance.now() - stats.bootStart;
    if (wait < 0) return end();
    if (wait === 0) raf = requestAnimationFrame(loop);
    else timer = setTimeout(loop, wait);
  }
  function wake() {
    if (driverMode || !served || suspended || ended) return;
    if (timer) { clearTimeout(timer); timer = 0; }
    if (!raf) raf = requestAnimationFrame(loop);
  }
  function end() {
    ended = true;
    storage.flush(M.FS);
    ui.ended.hidden = false;
  }

  // ---------------------------------------------------------------- lifecycle
  function suspend() {
    if (!served || suspended || ended) return;
    suspended = true;
    M._kestrelle_suspend(page); // the game saves
    storage.flush(M.FS);
  }
  function resume() {
    if (!served || !suspended || ended) return;
    suspended = false;
    M._kestrelle_resume(page);
    wake();
  }
  document.addEventListener('visibilitychange', () => (document.visibilityState === 'hidden' ? suspend() : resume()));
  addEventListener('pagehide', suspend);
  addEventListener('pageshow', e => { if (e.persisted) resume(); });

  // The first touch, click or key lets the page play sound; the back gesture needs one too.
  let unlocked = false;
  function firstTouch() {
    if (unlocked || !M) return;
    unlocked = M._kestrelle_audio_unlock() === 1;
    say(`audio: first touch, ${unlocked ? 'sound plays' : 'sound stays off'}`);
    if (!unlocked) return;
    for (const t of ['touchend', 'mousedown', 'keydown', 'click']) removeEventListener(t, firstTouch, true);
    history.pushState({ kestrelle: 1 }, ''); // the browser's back now comes to the game first
    navigator.storage?.persist?.(); // ask the browser not to clear the saves under pressure
  }
  for (const t of ['touchend', 'mousedown', 'keydown', 'click']) addEventListener(t, firstTouch, true);
  addEventListener('popstate', () => {
    if (!served || ended) return;
    M._kestrelle_back(page);
    history.pushState({ kestrelle: 1 }, '');
    wake();
  });
  for (const t of ['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mousemove', 'mouseup', 'wheel', 'keydown', 'keyup'])
    ui.canvas.addEventListener(t, () => { lastInput = performance.now(); wake(); }, { passive: true });
  addEventListener('resize', wake);

  // ---------------------------------------------------------------- status: alerts, idle on the menu
  let shownAlert = null, restAsked = false;
  function status() { return served ? JSON.parse(M.UTF8ToString(M._kestrelle_status(page))) : null; }
  function watch() {
    const s = status();
    if (!s || ended) return;
    if (s.ended) return end();
    showAlert(s.alerts || []);
    // Idle on the menu: the rest of the game comes into the service worker's cache.
    const idle = s.scene === 'GameViews.menu' && !s.overlay && !s.transition && !s.holding &&
      performance.now() - lastInput > 3000 && !net.screen.size;
    const sw = navigator.serviceWorker?.controller;
    if (sw && idle && !restAsked) { restAsked = true; sw.postMessage({ type: 'cache-rest' }); }
    else if (sw && restAsked && s.scene !== 'GameViews.menu') { restAsked = false; sw.postMessage({ type: 'pause-rest' }); }
  }
  function showAlert(alerts) {
    const a = alerts[alerts.length - 1];
    if (!a) { ui.dialog.hidden = true; shownAlert = null; return; }
    if (shownAlert === a.id) return;
    shownAlert = a.id;
    ui.dialogTitle.textContent = a.title;
    ui.dialogText.textContent = a.message;
    ui.dialogButtons.replaceChildren(...a.buttons.map((label, i) => {
      const b = document.createElement('button');
      b.textContent = label;
      b.onclick = () => { M._kestrelle_answer_alert(page, a.id, i + 1); ui.dialog.hidden = true; wake(); };
      return b;
    }));
    ui.dialog.hidden = false;
  }
  const offline = { done: 0, total: 0, ready: false };
  navigator.serviceWorker?.addEventListener('message', e => {
    if (e.data?.type === 'rest') Object.assign(offline, { done: e.data.done, total: e.data.total, ready: e.data.done >= e.data.total });
  });

  // ---------------------------------------------------------------- the driver (?driver)
  let driving = Promise.resolve(), presenting = 0;
  // The canvas shows the driven frame once per animation frame, not once per command.
  function present() {
    if (!presenting) presenting = requestAnimationFrame(() => { presenting = 0; if (!ended) M._kestrelle_present(page); });
  }
  function drive(line) {
    // One line at a time; frames a file held run once it is here.
    const next = driving.then(async () => {
      lastInput = performance.now();
      let answer = JSON.parse(M.UTF8ToString(M.ccall('kestrelle_drive', 'number', ['number', 'string'], [page, line])));
      while (M._kestrelle_owed(page) > 0 || net.screen.size) {
        await new Promise(r => setTimeout(r, 10));
        if (!net.screen.size) M._kestrelle_continue(page);
      }
      if (/^\s*advance\b/.test(line) && answer.ok) answer.time = status().time;
      present();
      return answer;
    });
    driving = next.catch(() => {});
    return next;
  }

  // ---------------------------------------------------------------- boot
  function contentScale() {
    const r = ui.canvas.getBoundingClientRect(), dpr = devicePixelRatio || 1;
    return Math.min(r.width * dpr / 750, r.height * dpr / 1334);
  }
  function progress(done, total, text) {
    ui.bar.style.width = `${total ? Math.min(100, (100 * done) / total) : 0}%`;
    if (text) ui.text.textContent = text;
  }
  function fail(text) {
    ui.loading.hidden = false;
    ui.bar.parentElement.hidden = true;
    ui.text.textContent = text;
    say(text);
  }

  async function boot() {
    if (!self.WebAssembly || !self.createKestrelle) return fail('This browser cannot run Kestrelle (no WebAssembly).');
    if ('serviceWorker' in navigator && !params.has('nosw'))
      navigator.serviceWorker.register('sw.js').catch(e => say(`service worker: ${e.message}`));
    let listing;
    try {
      listing = await (await fetch('files.json', { cache: 'no-cache' })).json();
    } catch (e) {
      return fail('Kestrelle could not load. Check the connection and try again.');
    }
    net.listing = listing;
    net.cacheName = `kestrelle-${listing.version}`;
    for (const f of listing.files) net.byPath.set(f.p, f);
    const uiSet = contentScale() >= 1.5 ? 'ui2' : 'ui1';
    const first = listing.files.filter(f => f.g === 'core' || f.g === uiSet);
    const wasmUrl = `kestrelle.wasm?v=${listing.version}`;
    const total = first.reduce((s, f) => s + f.b, 0) + (listing.wasmBytes || 0);
    let done = 0;
    const onBytes = n => { done += n; progress(done, total); };
    const [saved, resources, wasm] = await Promise.all([
      storage.load(),
      net.getAll(first, 6, onBytes),
      net.get(wasmUrl, onBytes).then(b => { net.keep(wasmUrl, b); return b; }),
    ]).catch(e => [null, null, e]);
    if (!resources) return fail('Kestrelle could not load. Check the connection and try again.');
    progress(1, 1, 'Starting…');

    const args = ['--platform', /iPhone|iPad|iPod|Macintosh/.test(navigator.userAgent) && navigator.maxTouchPoints > 0 ? 'ios' : 'android'];
    if (driverMode) {
      args.push('--driver');
      // Tests fix the clock and the dice from the address: only these options.
      const allowed = new Set(['--time', '--seed', '--locale', '--platform', '--store', '--environment', '--debug']);
      const extra = (params.get('args') || '').split(/\s+/).filter(Boolean);
      for (let i = 0; i + 1 < extra.length; i += 2) if (allowed.has(extra[i])) args.push(extra[i], extra[i + 1]);
    }
    M = await createKestrelle({
      canvas: ui.canvas,
      wasmBinary: wasm,
      print: t => { say(t); console.log(t); },
      printErr: t => { say(t); console.warn(t); },
      locateFile: p => p,
      kestrellePage: {
        fetchFile,
        serve(p, f, isDriver) {
          page = p; files = f; served = true;
          ui.loading.hidden = true;
          // What is wanted soon waits until the first screen has had the network to itself.
          setTimeout(() => { net.backgroundOpen = true; pump(); }, 1500);
          if (document.visibilityState === 'hidden') suspend(); // sent away while it loaded
          if (isDriver) { stats.firstFrameMs = performance.now() - stats.bootStart; present(); return; }
          wake();
        },
      },
      kestrelleFileWritten: path => storage.schedule(M.FS, path),
    });
    for (const [p, bytes] of resources) writeFile(`${RESOURCES}/${p}`, bytes);
    writeFile('/kestrelle-web/files.json', new TextEncoder().encode(JSON.stringify(listing)));
    M.FS.mkdirTree('/usr/share/fonts/truetype/crosextra');
    M.FS.symlink(`${RESOURCES}/calibri-bold.ttf`, '/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf');
    M.FS.mkdirTree(`${SAVED}/documents`);
    for (const [rel, bytes] of saved) writeFile(`${SAVED}/${rel}`, bytes);
    setInterval(watch, 1000);
    try {
      M.callMain(args);
    } catch (e) {
      if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
    }
    if (!served) fail(`Kestrelle could not start.\n${log.slice(-3).join('\n')}`);
  }

  // ---------------------------------------------------------------- what tests and people can reach
  self.kestrelle = {
    drive: line => (served ? drive(line) : Promise.reject(new Error('not started'))),
    ready: () => served,
    status,
    stats: () => ({
      ...stats, averageFrameMs: stats.frames ? stats.frameMs / stats.frames : 0, audio: unlocked,
      audioContext: M?.SDL2?.audioContext?.state || 'none', log: log.slice(-50),
    }),
    offline: () => ({ ...offline }),
    // The loudest sample of what the game sends to the speakers now (0 when silent or no sound yet).
    audioLevel() {
      const node = M?.SDL2?.audio?.scriptProcessorNode, ctx = M?.SDL2?.audioContext;
      if (!node || !ctx) return 0;
      if (!node.kestrelleAnalyser) { node.kestrelleAnalyser = ctx.createAnalyser(); node.connect(node.kestrelleAnalyser); }
      const data = new Float32Array(node.kestrelleAnalyser.fftSize);
      node.kestrelleAnalyser.getFloatTimeDomainData(data);
      return data.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
    },
    storage: { flush: () => storage.flush(M.FS), writes: () => storage.writes, cutWrites: on => { storage.cut = on; } },
    log: () => log.slice(),
  };
  boot().catch(e => fail(`Kestrelle stopped: ${e.message || e}`));
})();
