// The page around the game: checks what the browser can do, shows the download's progress,
// keeps the data folder in the browser's storage, passes the game its flags, and takes over
// when the game ends.
'use strict';

(function () {
  const DATA = '/data';
  const JOURNAL = 'dressup-journal:';
  const JOURNAL_LIMIT = 256 * 1024;
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('bar');
  const message = document.getElementById('message');

  function show(title, text, button) {
    loading.hidden = true;
    canvas.hidden = true;
    message.hidden = false;
    message.querySelector('h1').textContent = title;
    message.querySelector('p').textContent = text || '';
    const b = message.querySelector('button');
    b.hidden = !button;
    if (button) {
      b.textContent = button.label;
      b.onclick = button.run;
    }
  }

  // --- What the browser must offer --------------------------------------------------------
  // Only whether the browser knows WebGL: a trial context costs hundreds of milliseconds on a
  // software GL. A browser that has it switched off fails the game's own context, and the page
  // then says the same thing when main returns.
  const hasWebGL = () => typeof WebGLRenderingContext !== 'undefined';
  if (typeof WebAssembly !== 'object') {
    show('This browser cannot run the game', 'It does not support WebAssembly. A current browser will do.');
    return;
  }
  if (!hasWebGL()) {
    show('This browser cannot run the game', 'It does not support WebGL (or it is switched off).');
    return;
  }

  // --- Which build: threads need memory shared with workers, which a browser offers only to a
  // page served cross-origin isolated. Elsewhere the plain build makes its rasters between frames.
  const threads = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
  const build = threads ? 'dressup-mt' : 'dressup';

  // --- Which phone the store links are for -------------------------------------------------
  const KNOWN = ['linux', 'windows', 'macos', 'android', 'ios'];
  function platformFromAgent() {
    const ua = navigator.userAgent || '';
    if (/android/i.test(ua)) return 'android';
    if (/iphone|ipad|ipod/i.test(ua) || (/macintosh/i.test(ua) && navigator.maxTouchPoints > 1)) return 'ios';
    if (/windows/i.test(ua)) return 'windows';
    if (/mac os/i.test(ua)) return 'macos';
    return 'linux';
  }
  const query = new URLSearchParams(location.search);
  let platform = platformFromAgent();
  if (query.has('platform')) {
    const asked = query.get('platform');
    if (KNOWN.includes(asked)) platform = asked;
    else console.error(`error\t[page] unknown platform "${asked}" in the address (known: ${KNOWN.join(', ')}); using "${platform}"`);
  }

  // --- The data folder: files in IndexedDB, each change journaled first ---------------------
  // IndexedDB only writes asynchronously, while a save reports its result before it returns.
  // So each change is first written whole to localStorage (synchronous and kept across page
  // loads), which is what lets the save report success; the folder is then copied to
  // IndexedDB, and journal entries it has taken in are dropped. A page load replays whatever
  // journal is left over the folder, so a tab closed mid-copy loses nothing.
  function toBase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    const s = atob(text);
    const out = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  }
  const store = {
    syncing: false,
    pending: false,
    again: false,
    keep(path, removed) {
      if (!path.startsWith(DATA + '/')) return 1;
      try {
        const bytes = removed ? null : Module.FS.readFile(path);
        // localStorage holds a few megabytes: big files (the P key's pictures, offered as
        // downloads too) go to IndexedDB with the next copy only. Saves and preferences are small.
        if (bytes && bytes.length > JOURNAL_LIMIT) {
          localStorage.removeItem(JOURNAL + path);
          this.later();
          return 1;
        }
        const entry = removed ? { gone: true } : { data: toBase64(bytes) };
        localStorage.setItem(JOURNAL + path, JSON.stringify(entry));
      } catch (e) {
        console.error(`error\t[storage] the browser would not keep ${path}: ${e}`);
        return 0;
      }
      // The journal holds the change now; the copy to IndexedDB (which walks the whole folder
      // before it goes asynchronous) starts after the frame, once for all of its changes.
      this.later();
      return 1;
    },
    later() {
      if (this.pending) return;
      this.pending = true;
      setTimeout(() => {
        this.pending = false;
        this.sync();
      }, 0);
    },
    journal() {
      const out = {};
      for (let i = 0; i < localStorage.length; i++) {
        const k = localStorage.key(i);
        if (k.startsWith(JOURNAL)) out[k] = localStorage.getItem(k);
      }
      return out;
    },
    replay() {
      const FS = Module.FS;
      for (const [k, v] of Object.entries(this.journal())) {
        const path = k.slice(JOURNAL.length);
        try {
          const entry = JSON.parse(v);
          if (entry.gone) {
            if (FS.analyzePath(path).exists) FS.unlink(path);
          } else {
            FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
            FS.writeFile(path, fromBase64(entry.data));
          }
        } catch (e) {
          console.warn(`warning\t[storage] a journaled change to ${path} could not be replayed: ${e}`);
        }
      }
    },
    sync() {
      if (this.syncing) return void (this.again = true);
      this.syncing = true;
      const taken = this.journal();
      Module.FS.syncfs(false, (err) => {
        this.syncing = false;
        if (err) {
          // A copy that ran while the game changed the folder (a file renamed under it) fails;
          // the copy that follows (asked for or about to be) takes the change in. Only a failure
          // on its own is news.
          if (!this.again && !this.pending) console.warn(`warning\t[storage] copying the data folder to IndexedDB failed (the journal keeps it): ${err}`);
        } else {
          // Only entries unchanged since the copy began are in IndexedDB for sure.
          for (const [k, v] of Object.entries(taken)) if (localStorage.getItem(k) === v) localStorage.removeItem(k);
          document.documentElement.dataset.synced = String(Date.now());
        }
        if (this.again) {
          this.again = false;
          this.sync();
        }
      });
    },
  };

  function mountData() {
    const FS = Module.FS;
    FS.mkdir(DATA);
    FS.mount(Module.IDBFS, {}, DATA);
    Module.addRunDependency('data folder');
    FS.syncfs(true, (err) => {
      if (err) console.error(`error\t[storage] cannot read the data folder from IndexedDB: ${err}`);
      store.replay();
      Module.removeRunDependency('data folder');
    });
  }

  // --- Downloads and the end of the game ---------------------------------------------------
  function offerDownload(path) {
    try {
      const bytes = Module.FS.readFile(path);
      const type = /\.jpe?g$/i.test(path) ? 'image/jpeg' : 'image/png';
      const url = URL.createObjectURL(new Blob([bytes], { type }));
      const a = document.createElement('a');
      a.href = url;
      a.download = path.slice(path.lastIndexOf('/') + 1);
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      window.dressupDownloads = (window.dressupDownloads || []).concat([a.download]);
    } catch (e) {
      console.error(`error\t[page] cannot offer ${path} as a download: ${e}`);
    }
  }
  function gameEnded() {
    printLines();
    document.documentElement.dataset.state = 'ended';
    show('Thanks for playing', 'Your outfit is saved for next time.', { label: 'Play again', run: () => location.reload() });
  }

  // --- The phone's back key: in a browser it goes back in the history. One entry of our own
  // stands in front of the page, and going back to it is the game's back key (Escape), which
  // ends the game as on a phone; a second back then leaves the page.
  function catchBackKey() {
    history.pushState({ dressup: 'playing' }, '');
    window.addEventListener('popstate', () => {
      if (document.documentElement.dataset.state !== 'running') return;
      for (const type of ['keydown', 'keyup'])
        window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true }));
    });
  }

  // --- Sound starts at the first touch (browsers keep it silent until one) ------------------
  function resumeAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
  }
  for (const kind of ['pointerdown', 'touchend', 'keydown'])
    window.addEventListener(kind, resumeAudio, { capture: true, passive: true });

  // --- The module --------------------------------------------------------------------------
  // The engine's log lines ("level<TAB>message") go to the console at their own level.
  let rendererFailed = false;
  // A console line costs the page's thread far more than the game's own work for it (most
  // with developer tools attached), and a press writes several: they are printed, in order,
  // in a task of their own once the frame is out, so a press's picture never waits for them.
  const pendingLines = [];
  const printTask = new MessageChannel();
  printTask.port1.onmessage = printLines;
  function printLines() {
    for (const plain of pendingLines.splice(0)) {
      if (plain.startsWith('error\t')) console.error(plain);
      else if (plain.startsWith('warning\t')) console.warn(plain);
      else console.log(plain);
    }
  }
  function logLine(line) {
    const plain = String(line).replace(/\x1b\[[0-9;]*m/g, '');
    if (/^error\t\[render\] cannot make the window's renderer/.test(plain)) rendererFailed = true;
    if (pendingLines.push(plain) === 1) printTask.port2.postMessage(0);
  }
  window.Module = {
    canvas,
    gameBuild: threads ? 'threads' : 'plain',
    // Both builds link the same content package; only the plain build's copy is kept.
    locateFile: (path, prefix) => prefix + (path === 'dressup-mt.data' ? 'dressup.data' : path),
    preRun: [mountData],
    print: logLine,
    printErr: logLine,
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) bar.style.width = `${(100 * Number(m[1])) / Number(m[2])}%`;
    },
    onRuntimeInitialized() {
      performance.mark('dressup:runtime-ready'); // the budgets' script reads these marks
      loading.hidden = true;
      canvas.hidden = false;
      store.sync(); // what the journal replayed goes on to IndexedDB
      if (window.dressupBeforeStart) window.dressupBeforeStart(Module.FS);
      Module.gameArguments = ['--platform', platform];
      const args = ['--content', '/content', '--data-dir', DATA, '--pictures-dir', '/pictures', ...Module.gameArguments];
      document.documentElement.dataset.state = 'running';
      const status = Module.callMain(args);
      performance.mark('dressup:game-set-up');
      if (!status) catchBackKey();
      if (status) {
        printLines(); // why it could not start, before the page says so
        document.documentElement.dataset.state = 'failed';
        if (rendererFailed) show('This browser cannot run the game', 'WebGL is switched off or not available.');
        else show('The game could not start', 'The browser console names what is wrong.');
      }
    },
    onAbort(what) {
      printLines(); // what led to it, before the page says it stopped
      document.documentElement.dataset.state = 'failed';
      show('The game stopped', String(what));
    },
    dataStore: store,
    offerDownload,
    gameEnded,
  };

  // --- Start-up work done while the game downloads ----------------------------------------
  // The drawing context costs tens of milliseconds to make (hundreds on a software GL); made
  // here it is ready when the game asks the canvas for one with these very attributes (SDL's
  // renderer: WebGL 1, opaque, a depth buffer), which then returns this context.
  // The game's GL layer switches on every extension the context offers as it takes it; each
  // first request costs the page's thread a wait, so they are asked for here too (the same
  // ones: not the debugging and context-losing ones), and the game's requests find them on.
  function prepareCanvas() {
    try {
      const gl = canvas.getContext('webgl', { alpha: false, depth: true, stencil: false, antialias: false });
      for (const ext of (gl && gl.getSupportedExtensions()) || [])
        if (!ext.includes('lose_context') && !ext.includes('debug')) gl.getExtension(ext);
    } catch (e) { /* the game's own request then says what is wrong */ }
    performance.mark('dressup:canvas-ready');
  }
  // The sounds are 22050 Hz: a context at that rate plays them as they are, where one at the
  // device's rate makes every sound be resampled as it loads. SDL takes the context it finds.
  // Making one costs tens of milliseconds of the start-up, for a context that stays silent
  // until the first touch: SDL is handed a stand-in at that rate, which keeps the processing
  // node SDL sets up, and the first touch makes the real context and moves the node onto it.
  const SOUND_RATE = 22050;
  function prepareSound() {
    const Context = window.AudioContext;
    if (Module.SDL2) return;
    if (!Context) {
      // An older browser may ignore the rate it is asked for: its context is made now, so
      // that SDL opens the device at the rate it really has.
      if (!window.webkitAudioContext) return;
      try {
        Module.SDL2 = { audioContext: new window.webkitAudioContext() };
      } catch (e) { /* SDL makes a context of its own */ }
      return;
    }
    const nodes = [];
    let real = null;
    const standIn = {
      sampleRate: SOUND_RATE,
      state: 'suspended',
      currentTime: 0,
      destination: {},
      createScriptProcessor(size, inputs, outputs) {
        const node = {
          onaudioprocess: null,
          connected: false,
          real: null,
          connect() { this.connected = true; },
          disconnect() {
            this.connected = false;
            if (this.real) this.real.disconnect();
          },
          make(ctx) {
            this.real = ctx.createScriptProcessor(size, inputs, outputs);
            this.real.onaudioprocess = (e) => this.onaudioprocess && this.onaudioprocess(e);
            if (this.connected) this.real.connect(ctx.destination);
          },
        };
        nodes.push(node);
        return node;
      },
      resume() {
        if (!real) {
          try {
            real = new Context({ sampleRate: SOUND_RATE });
          } catch (e) {
            console.warn(`warning\t[page] no sound: this browser cannot play at ${SOUND_RATE} Hz (${e})`);
            return Promise.resolve();
          }
          for (const node of nodes) node.make(real);
          if (Module.SDL2.audioContext === standIn) Module.SDL2.audioContext = real;
        }
        return real.resume();
      },
      suspend: () => Promise.resolve(),
      close() {
        standIn.state = 'closed';
        return real ? real.close() : Promise.resolve();
      },
    };
    Module.SDL2 = { audioContext: standIn };
  }

  // The game's code is compiled as it downloads, on the browser's own threads, from the moment
  // the page starts: the game's script then only instantiates it (Module.instantiateWasm).
  function compileGame() {
    const file = `${build}.wasm`;
    const fetched = () => fetch(file, { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) throw new Error(`${file}: ${r.status} ${r.statusText}`);
      return r;
    });
    const whole = () => fetched().then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
    if (typeof WebAssembly.compileStreaming !== 'function') return whole();
    // A host that serves .wasm under another type refuses the streaming compile: fetched whole then.
    return WebAssembly.compileStreaming(fetched()).catch((e) => {
      console.warn(`warning\t[page] ${file} could not be compiled as it downloaded (${e}); compiling it whole`);
      return whole();
    });
  }
  let compiled = null;
  Module.instantiateWasm = (imports, receive) => {
    compiled
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
        performance.mark('dressup:code-ready');
        receive(instance, module);
      }))
      .catch((e) => {
        console.error(`error\t[page] the game's code could not be loaded: ${e}`);
        document.documentElement.dataset.state = 'failed';
        show('The game could not be loaded', 'Check the connection and reload the page.');
      });
    return {}; // filled in by receive
  };

  function load() {
    // The game's files start downloading now, not once its script has run.
    compiled = compileGame().then((module) => {
      performance.mark('dressup:code-compiled');
      return module;
    });
    const l = document.createElement('link');
    l.rel = 'preload';
    l.href = 'dressup.data';
    l.as = 'fetch';
    l.crossOrigin = 'anonymous';
    document.head.appendChild(l);
    const s = document.createElement('script');
    s.src = `${build}.js`;
    s.onerror = () => show('The game could not be loaded', 'Check the connection and reload the page.');
    // Once the script has run, the page's thread waits for the downloads and the compile.
    s.onload = () => {
      prepareSound();
      prepareCanvas();
    };
    document.body.appendChild(s);
  }

  // One tab at a time owns the data folder: two would each write their own copy over the other's.
  if (navigator.locks) {
    let started = false;
    setTimeout(() => {
      if (!started) show('The game is open in another tab', 'It starts here as soon as that tab is closed.');
    }, 300);
    navigator.locks.request('dressup-data-folder', () => {
      started = true;
      message.hidden = true;
      loading.hidden = false;
      load();
      return new Promise(() => {}); // held for the page's life
    });
  } else {
    load();
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register(`sw.js?build=${threads ? 'threads' : 'plain'}`).catch((e) => console.warn(`warning\t[page] no offline copy: ${e}`));
  }
})();
