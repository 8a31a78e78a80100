// What the page's tests and its benchmark share: the three browser engines
// started as Debian ships them (Chromium through playwright-core, Firefox
// ESR through puppeteer-core over WebDriver BiDi, WebKit's MiniBrowser
// through WebKitWebDriver), the page opened from disk or from a server on
// loopback, driven through one small interface that each engine's session
// gives (files given to the file picker, clicks, saves, scripts run in the
// page), and the native program's run on the same file.
//
// The engine is RCPCNV_ENGINE (chromium, firefox or webkit; chromium where
// it is not set). A browser's and a session's `native` are the driver's own
// objects; in Chromium and Firefox they also answer for anything that
// playwright's or puppeteer's browser and page have.
import {spawn, spawnSync} from 'node:child_process';
import {accessSync, constants, mkdirSync, mkdtempSync, readFileSync, readdirSync,
  rmSync, statSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {delimiter, join} from 'node:path';
import {pathToFileURL} from 'node:url';

// The setting `name` that ctest hands a test in its environment; throws
// when it is missing, as the test was then not started by ctest.
export function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run these tests with ctest --preset web`);
  return value;
}

export const kEngines = ['chromium', 'firefox', 'webkit'];

export function engineName() {
  const name = process.env.RCPCNV_ENGINE || 'chromium';
  if (!kEngines.includes(name)) {
    throw new Error(`RCPCNV_ENGINE is ${name}, not one of ${kEngines.join(', ')}`);
  }
  return name;
}

// The program that the variable `variable` names, or else the first of
// `names` on PATH; null when neither is a program.
function program(variable, names) {
  if (process.env[variable]) return executable(process.env[variable]) ? process.env[variable] : null;
  return onPath(names);
}

function onPath(names) {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(folder, name), constants.X_OK);
        return join(folder, name);
      } catch {
        // not in this folder
      }
    }
  }
  return null;
}

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// MiniBrowser lives in WebKitGTK's library folder, which names the machine's
// architecture.
function miniBrowserPath() {
  if (process.env.RCPCNV_MINIBROWSER) {
    return executable(process.env.RCPCNV_MINIBROWSER) ? process.env.RCPCNV_MINIBROWSER : null;
  }
  const multiarch = spawnSync('dpkg-architecture', ['-qDEB_HOST_MULTIARCH'], {encoding: 'utf8'});
  const folders = ['/usr/lib/webkit2gtk-4.1', '/usr/libexec/webkit2gtk-4.1'];
  if (multiarch.status === 0) folders.unshift(`/usr/lib/${multiarch.stdout.trim()}/webkit2gtk-4.1`);
  for (const folder of folders) {
    if (executable(join(folder, 'MiniBrowser'))) return join(folder, 'MiniBrowser');
  }
  return null;
}

// What `engine` needs on this machine: {programs} when all of it is there,
// otherwise {missing}, the reason in a developer's words. Never a browser
// that a tool downloads.
export function findEngine(engine = engineName()) {
  if (engine === 'chromium') {
    const browser = program('RCPCNV_CHROMIUM', ['chromium', 'chromium-browser']);
    if (!browser) return {missing: 'Chromium is not installed (Debian package chromium), nor named by RCPCNV_CHROMIUM'};
    return {programs: {browser}};
  }
  if (engine === 'firefox') {
    const browser = program('RCPCNV_FIREFOX', ['firefox-esr', 'firefox']);
    if (!browser) return {missing: 'Firefox is not installed (Debian package firefox-esr), nor named by RCPCNV_FIREFOX'};
    return {programs: {browser}};
  }
  const driver = program('RCPCNV_WEBKITWEBDRIVER', ['WebKitWebDriver']);
  const browser = miniBrowserPath();
  if (!driver || !browser) {
    return {missing: 'WebKit\'s driver and MiniBrowser are not installed (Debian package webkit2gtk-driver)'};
  }
  const xvfb = process.env.DISPLAY ? null : onPath(['xvfb-run']);
  if (!process.env.DISPLAY && !xvfb) {
    return {missing: 'WebKit needs a display: no DISPLAY, and no xvfb-run (Debian package xvfb)'};
  }
  return {programs: {driver, browser, xvfb}};
}

// Kept for the benchmark: Chromium's path, or an error that names the package.
export function chromiumPath() {
  const found = findEngine('chromium');
  if (found.missing) throw new Error(found.missing);
  return found.programs.browser;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the driver's own object has and the harness's does not, for tests
// and benchmarks of one engine alone.
function withNative(object) {
  return new Proxy(object, {
    get(target, key) {
      if (key in target) return target[key];
      const value = target.native[key];
      return typeof value === 'function' ? value.bind(target.native) : value;
    },
  });
}

// Starts `engine`; its open(url) gives a session on a new page.
export async function launchBrowser(engine = engineName()) {
  const found = findEngine(engine);
  if (found.missing) throw new Error(found.missing);
  if (engine === 'chromium') return withNative(await launchChromium(found.programs));
  if (engine === 'firefox') return withNative(await launchFirefox(found.programs));
  return launchWebKit(found.programs);
}

// A server on loopback that serves the page at /rcpcnv.html and nothing
// else; every request it gets is in `requests`.
export async function servePage(pagePath) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    if (request.url === '/rcpcnv.html') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      response.end(readFileSync(pagePath));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/rcpcnv.html`;
  return {url, requests, close: () => new Promise((resolve) => server.close(resolve))};
}

export function pageFileUrl(pagePath) {
  return pathToFileURL(pagePath).href;
}

// Script errors and refused policies seen by the page itself, in every
// engine: what a driver cannot report (WebKit's) is still caught here from
// the moment the page is open.
function watchProblems() {
  if (window.__rcpcnvProblems) return;
  window.__rcpcnvProblems = [];
  window.addEventListener('error', (event) => window.__rcpcnvProblems.push(String(event.message)));
  window.addEventListener('unhandledrejection',
      (event) => window.__rcpcnvProblems.push(String(event.reason)));
  document.addEventListener('securitypolicyviolation',
      (event) => window.__rcpcnvProblems.push(`refused by the policy: ${event.violatedDirective} ${event.blockedURI}`));
}

// What every engine's session offers on top of its few primitives:
//   evaluate(fn, arg)      fn run in the page (it may be async); its result
//   waitFor(fn, arg, opts) polls fn until it is true ({timeout} ms)
//   count(selector), text(selector), attribute(selector, name)
//   click(selector), setChecked(selector, on), setFiles(selector, paths)
//   save(selector)         clicks a Save button; {name, bytes} of the file
//   strayDownloads()       names of files saved other than by save()
//   screenshot(path), setViewport(width, height), scrollIntoView(selector)
//   viewport()             the page's {width, height} as it is: MiniBrowser's
//                          window has a least width (447 pixels)
//   focus(selector), press(key)  a key by its name: Tab, Enter, Space,
//                          Escape, or one character
//   requests, problems, dialogs; close()
// `requests` is null where the driver cannot see them (WebKit): a test then
// relies on the server's own record and on the page's policy.
class Session {
  constructor(engine) {
    this.engine = engine;
    this.requests = [];
    this.driverProblems = [];
    this.dialogs = [];
  }
  // The driver's reports and the page's own.
  get problems() {
    return this.driverProblems.concat(this.pageProblems);
  }
  async refreshProblems() {
    this.pageProblems = await this.evaluate(() => window.__rcpcnvProblems || []);
    return this.problems;
  }
  async waitFor(fn, arg, {timeout = 120000, interval = 50} = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      if (await this.evaluate(fn, arg)) return;
      if (Date.now() > end) throw new Error(`waited ${timeout} ms in vain for ${fn}`);
      await sleep(interval);
    }
  }
  count(selector) {
    return this.evaluate((s) => document.querySelectorAll(s).length, selector);
  }
  text(selector) {
    return this.evaluate((s) => {
      const element = document.querySelector(s);
      return element ? element.textContent : null;
    }, selector);
  }
  attribute(selector, name) {
    return this.evaluate(([s, n]) => {
      const element = document.querySelector(s);
      return element ? element.getAttribute(n) : null;
    }, [selector, name]);
  }
  async setChecked(selector, on) {
    const checked = await this.evaluate((s) => document.querySelector(s).checked, selector);
    if (checked !== on) await this.click(selector);
  }
  scrollIntoView(selector) {
    return this.evaluate((s) => document.querySelector(s).scrollIntoView(), selector);
  }
  viewport() {
    return this.evaluate(() => ({width: innerWidth, height: innerHeight}));
  }
  focus(selector) {
    return this.evaluate((s) => document.querySelector(s).focus(), selector);
  }
  // The script errors, console errors and alerts that playwright's and
  // puppeteer's pages report alike.
  listen(page) {
    page.on('pageerror', (error) => this.driverProblems.push(String(error)));
    page.on('console', (message) => {
      if (message.type() === 'error') this.driverProblems.push(message.text());
    });
    page.on('dialog', (dialog) => {
      this.dialogs.push(dialog.message());
      dialog.dismiss();
    });
  }
  // Where the browser saves into this.downloadFolder (Firefox, WebKit).
  async save(selector) {
    const before = new Set(readdirSync(this.downloadFolder));
    await this.click(selector);
    return this.takeDownload(this.downloadFolder, before);
  }
  strayDownloads() {
    return readdirSync(this.downloadFolder);
  }
  // Waits for the one new file in the downloads folder that no browser is
  // still writing; reads and removes it.
  async takeDownload(folder, before, timeout = 60000) {
    const partial = /\.(part|crdownload|download|wkdownload)$/;
    const end = Date.now() + timeout;
    let last = null;
    for (;;) {
      const names = readdirSync(folder);
      const fresh = names.filter((name) => !before.has(name) && !partial.test(name));
      if (fresh.length === 1 && !names.some((name) => partial.test(name))) {
        const size = statSync(join(folder, fresh[0])).size;
        if (last && last.name === fresh[0] && last.size === size) {
          const bytes = readFileSync(join(folder, fresh[0]));
          rmSync(join(folder, fresh[0]));
          return {name: fresh[0], bytes};
        }
        last = {name: fresh[0], size};
      }
      if (Date.now() > end) throw new Error(`no download finished in ${folder} within ${timeout} ms`);
      await sleep(100);
    }
  }
}

// ---- Chromium, through playwright-core ----

// Chromium stops a page's downloads that come faster than a few a second,
// as a guard against pages that flood the user with files.
let lastDownload = 0;
const kDownloadSpacing = 400;

async function launchChromium({browser: executablePath}) {
  const {chromium} = await import('playwright-core');
  // Headless, without the background connections a closed network refuses,
  // in a fresh profile (playwright-core makes one per launch).
  const browser = await chromium.launch({
    executablePath,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
  return {
    engine: 'chromium',
    native: browser,
    open: (url, options) => openChromium(browser, url, options),
    close: () => browser.close(),
  };
}

class ChromiumSession extends Session {
  constructor(context, page) {
    super('chromium');
    this.context = context;
    this.native = page;
    this.downloads = [];
    context.on('request', (request) => this.requests.push(request.url()));
    this.listen(page);
    page.on('download', (download) => this.downloads.push(download));
  }
  evaluate(fn, arg) {
    return this.native.evaluate(fn, arg);
  }
  click(selector) {
    return this.native.locator(selector).click({timeout: 60000});
  }
  setFiles(selector, paths) {
    return this.native.locator(selector).setInputFiles(paths);
  }
  async save(selector) {
    const wait = lastDownload + kDownloadSpacing - Date.now();
    if (wait > 0) await sleep(wait);
    lastDownload = Date.now();
    const [download] = await Promise.all([
      this.native.waitForEvent('download', {timeout: 60000}),
      this.click(selector),
    ]);
    const at = this.downloads.indexOf(download);
    if (at >= 0) this.downloads.splice(at, 1);
    const saved = {name: download.suggestedFilename(), bytes: readFileSync(await download.path())};
    await download.delete();
    return saved;
  }
  strayDownloads() {
    return this.downloads.map((download) => download.suggestedFilename());
  }
  screenshot(path, {fullPage = false} = {}) {
    return this.native.screenshot({path, fullPage});
  }
  setViewport(width, height) {
    return this.native.setViewportSize({width, height});
  }
  press(key) {
    return this.native.keyboard.press(key);
  }
  close() {
    return this.context.close();
  }
}

async function openChromium(browser, url, {viewport, initScript}) {
  const context = await browser.newContext({acceptDownloads: true, ...(viewport && {viewport})});
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const session = new ChromiumSession(context, page);
  await page.goto(url);
  await session.evaluate(watchProblems);
  session.pageProblems = [];
  return withNative(session);
}

// ---- Firefox ESR, through puppeteer-core over WebDriver BiDi ----

async function launchFirefox({browser: executablePath}) {
  const {default: puppeteer} = await import('puppeteer-core');
  const home = mkdtempSync(join(tmpdir(), 'rcpcnv-firefox-'));
  const downloads = join(home, 'Downloads');
  mkdirSync(downloads);
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath,
    headless: true,
    env: {...process.env, HOME: home},
    extraPrefsFirefox: {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      'browser.download.alwaysOpenPanel': false,
    },
  });
  return {
    engine: 'firefox',
    native: browser,
    open: (url, options) => openFirefox(browser, downloads, url, options),
    close: async () => {
      await browser.close();
      rmSync(home, {recursive: true, force: true});
    },
  };
}

class FirefoxSession extends Session {
  constructor(context, page, downloads) {
    super('firefox');
    this.context = context;
    this.native = page;
    this.downloadFolder = downloads;
    page.on('request', (request) => this.requests.push(request.url()));
    this.listen(page);
  }
  evaluate(fn, arg) {
    return this.native.evaluate(fn, arg);
  }
  click(selector) {
    return this.native.click(selector);
  }
  async setFiles(selector, paths) {
    const input = await this.native.$(selector);
    await input.uploadFile(...paths);
    await input.dispose();
  }
  screenshot(path, {fullPage = false} = {}) {
    return this.native.screenshot({path, fullPage});
  }
  setViewport(width, height) {
    return this.native.setViewport({width, height});
  }
  press(key) {
    return this.native.keyboard.press(key === 'Space' ? ' ' : key);
  }
  close() {
    return this.context.close();
  }
}

async function openFirefox(browser, downloads, url, {viewport, initScript}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (viewport) await page.setViewport(viewport);
  if (initScript) await page.evaluateOnNewDocument(initScript);
  const session = new FirefoxSession(context, page, downloads);
  await page.goto(url);
  await session.evaluate(watchProblems);
  session.pageProblems = [];
  return withNative(session);
}

// ---- WebKit's MiniBrowser, through WebKitWebDriver (classic WebDriver) ----

const kElement = 'element-6066-11e4-a52e-4f735466cecf';
// The WebDriver code points of the keys that press() names.
const kWebDriverKeys = {Tab: '\uE004', Enter: '\uE007', Space: ' ', Escape: '\uE00C'};

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function launchWebKit({driver, browser, xvfb}) {
  const home = mkdtempSync(join(tmpdir(), 'rcpcnv-webkit-'));
  const downloads = join(home, 'Downloads');
  const config = join(home, '.config');
  mkdirSync(downloads);
  mkdirSync(config);
  // Where GLib, and so MiniBrowser, saves downloads.
  writeFileSync(join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const port = await freePort();
  const command = xvfb ? [xvfb, '-a', driver] : [driver];
  const child = spawn(command[0], [...command.slice(1), `--port=${port}`], {
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
    env: {...process.env, HOME: home, XDG_CONFIG_HOME: config,
      XDG_DATA_HOME: join(home, '.local', 'share'), XDG_CACHE_HOME: join(home, '.cache'),
      XDG_DOWNLOAD_DIR: downloads},
  });
  let driverErrors = '';
  child.stderr.on('data', (data) => {
    driverErrors = (driverErrors + data).slice(-4000);
  });
  const base = `http://127.0.0.1:${port}`;
  const end = Date.now() + 30000;
  for (;;) {
    try {
      const status = await fetch(`${base}/status`);
      if (status.ok) break;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null || Date.now() > end) {
      throw new Error(`WebKitWebDriver did not start: ${driverErrors}`);
    }
    await sleep(100);
  }
  return {
    engine: 'webkit',
    native: {base, child},
    open: (url, options) => openWebKit(base, browser, downloads, url, options),
    close: async () => {
      // The driver, and the X server that xvfb-run started for it.
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        // already gone
      }
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
      rmSync(home, {recursive: true, force: true});
    },
  };
}

class WebKitSession extends Session {
  constructor(base, id, downloads) {
    super('webkit');
    this.base = base;
    this.id = id;
    this.native = this;
    this.downloadFolder = downloads;
    this.requests = null;
  }
  // One WebDriver command; an alert that stands in the way is recorded and
  // dismissed, and the command made again.
  async command(method, path, body) {
    for (let attempt = 0; ; attempt++) {
      const response = await fetch(`${this.base}/session/${this.id}${path}`, {
        method,
        headers: {'Content-Type': 'application/json'},
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const reply = await response.json();
      if (response.ok) return reply.value;
      if (reply.value?.error === 'unexpected alert open' && attempt < 3) {
        this.dialogs.push(await this.command('GET', '/alert/text'));
        await this.command('POST', '/alert/dismiss', {});
        continue;
      }
      throw new Error(`WebKitWebDriver ${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`);
    }
  }
  async element(selector) {
    const found = await this.command('POST', '/element', {using: 'css selector', value: selector});
    return found[kElement];
  }
  async evaluate(fn, arg) {
    const script = 'const done = arguments[arguments.length - 1];' +
        `Promise.resolve().then(() => (${fn})(arguments[0])).then(` +
        '(value) => done({value: value === undefined ? null : value}),' +
        '(error) => done({error: String(error && error.stack || error)}));';
    const result = await this.command('POST', '/execute/async', {script, args: [arg === undefined ? null : arg]});
    if (result && result.error) throw new Error(`in the page: ${result.error}`);
    return result ? result.value : null;
  }
  async click(selector) {
    await this.command('POST', `/element/${await this.element(selector)}/click`, {});
  }
  async setFiles(selector, paths) {
    await this.command('POST', `/element/${await this.element(selector)}/value`, {text: paths.join('\n')});
  }
  async screenshot(path) {
    writeFileSync(path, Buffer.from(await this.command('GET', '/screenshot'), 'base64'));
  }
  // The window, which is about the viewport: MiniBrowser under automation
  // shows no toolbar, but its window is never narrower than its least width.
  async setViewport(width, height) {
    await this.command('POST', '/window/rect', {width, height});
  }
  async press(key) {
    const value = kWebDriverKeys[key] || key;
    await this.command('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions: [
      {type: 'keyDown', value}, {type: 'keyUp', value}]}]});
  }
  async close() {
    await fetch(`${this.base}/session/${this.id}`, {method: 'DELETE'});
  }
}

async function openWebKit(base, browser, downloads, url, {viewport, initScript}) {
  if (initScript) throw new Error('WebKit\'s driver runs no script before the page\'s own');
  const response = await fetch(`${base}/session`, {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: browser, args: ['--automation']},
    }}}),
  });
  const reply = await response.json();
  if (!response.ok) {
    throw new Error(`WebKitWebDriver gave no session: ${reply.value?.error}: ${reply.value?.message}`);
  }
  const session = new WebKitSession(base, reply.value.sessionId, downloads);
  await session.command('POST', '/timeouts', {script: 300000, pageLoad: 60000, implicit: 0});
  if (viewport) await session.setViewport(viewport.width, viewport.height);
  await session.command('POST', '/url', {url});
  await session.evaluate(watchProblems);
  session.pageProblems = [];
  return session;
}

// Opens the page in a new session of `browser`. `requests` records every
// request the page and its workers make (null where the driver cannot see
// them), `problems` every script error and refused policy, `dialogs` every
// alert. `page` is the session; `context` the driver's own browser context
// where it has one, which close() ends. Options: `viewport` {width, height},
// and `initScript`, a function run in the page before its own script,
// which WebKit's driver cannot do (`canRunInitScript`).
export async function openPage(browser, url, {viewport = null, initScript = null} = {}) {
  const session = await browser.open(url, {viewport, initScript});
  const opened = {
    session,
    page: session,
    context: session.context || {close: () => session.close()},
    get requests() {
      return session.requests;
    },
    get problems() {
      return session.problems;
    },
    get dialogs() {
      return session.dialogs;
    },
  };
  return opened;
}

export function canRunInitScript(engine = engineName()) {
  return engine !== 'webkit';
}

// The session of `page`: a session itself, or a page of playwright's that a
// test opened on its own in Chromium.
const sessionsOfPages = new WeakMap();
function asSession(page) {
  if (page instanceof Session || page.engine) return page;
  if (!sessionsOfPages.has(page)) {
    const session = new ChromiumSession(page.context(), page);
    session.pageProblems = [];
    sessionsOfPages.set(page, session);
  }
  return sessionsOfPages.get(page);
}

// Gives the page `paths` through its file picker and waits until each has
// its result; returns the results' texts. `page` is a session, or in
// Chromium a page of playwright's (so are the functions below).
export async function convertFiles(anyPage, paths, {titles = false, timeout = 120000} = {}) {
  const page = asSession(anyPage);
  const before = await page.count('#results > li');
  await page.setChecked('#titles', titles);
  await page.setFiles('#picker', paths);
  await waitForResults(page, before + paths.length, timeout);
  return readResults(page, before);
}

export function waitForResults(page, count, timeout = 120000) {
  return asSession(page).waitFor(
      (n) => document.querySelectorAll('#results > li').length >= n &&
        document.getElementById('working').hidden,
      count, {timeout});
}

export function readResults(page, from = 0) {
  return asSession(page).evaluate((first) => Array.from(
      document.querySelectorAll('#results > li')).slice(first).map((item) => {
    const visible = (element) => element.getClientRects().length > 0 &&
      getComputedStyle(element).visibility !== 'hidden';
    return {
      name: item.querySelector('.result-name').textContent,
      summary: item.querySelector('.result-summary').textContent,
      advice: item.querySelector('.result-advice').textContent,
      refused: item.classList.contains('refused'),
      // As the user sees it: a Save button counts only where it shows.
      saveName: visible(item.querySelector('.save')) ?
        item.querySelector('.save').dataset.name : null,
      warningsHeading: item.querySelector('.warnings-heading').textContent,
      warnings: Array.from(item.querySelectorAll('.warnings > li'), (li) => li.textContent),
      preview: item.querySelector('.preview').textContent,
    };
  }), from);
}

// Saves through the button `selector` of result `index`; returns the file's
// name and bytes.
export async function saveFrom(page, index, selector) {
  const target = `#results > li:nth-child(${index + 1}) ${selector}`;
  try {
    return await asSession(page).save(target);
  } catch (error) {
    throw new Error(`no download from ${selector} of result ${index}: ${error.message}`);
  }
}

// The native program on `input` in a scratch folder: its status, output
// bytes (null when it left none) and progress stream.
export function runNative(program, input, titles) {
  const folder = mkdtempSync(join(tmpdir(), 'rcpcnv-native-'));
  try {
    const args = [input, join(folder, 'out.dkf')];
    if (titles) args.push('/t');
    const run = spawnSync(program, args, {maxBuffer: 1 << 30});
    let output = null;
    try {
      output = readFileSync(join(folder, 'out.dkf'));
    } catch {
      // none left
    }
    return {status: run.status, output, progress: run.stdout};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// The recipe count and the unit warnings of a progress stream, as the page
// shows them: "Recipe N, TITLE: Invalid unit ..." and the line under it.
export function progressFacts(progress) {
  const lines = [];
  let start = 0;
  for (let end = progress.indexOf('\r\n'); end >= 0; end = progress.indexOf('\r\n', start)) {
    lines.push(shown(progress.subarray(start, end)));
    start = end + 2;
  }
  let recipes = 0;
  let title = '';
  const warnings = [];
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const match = /^([0-9]+)-/.exec(line);
    if (match) {
      recipes = Number(match[1]);
      title = line.slice(match[0].length);
    } else if (line.startsWith(' Invalid unit (')) {
      warnings.push(`Recipe ${recipes}, ${title}: ${line.trim()}${lines[i + 1]}`);
      i++;
    }
  }
  return {recipes, warnings};
}

// Bytes as the page shows them, a line at a time: UTF-8, with a character
// cut at the line's end as U+FFFD, or else the DOS code page 437; control
// characters but tab and line feed, and the characters that turn the
// direction of text, as U+FFFD.
const kCodePage437 = [
  0xc7, 0xfc, 0xe9, 0xe2, 0xe4, 0xe0, 0xe5, 0xe7, 0xea, 0xeb, 0xe8, 0xef, 0xee, 0xec, 0xc4, 0xc5,
  0xc9, 0xe6, 0xc6, 0xf4, 0xf6, 0xf2, 0xfb, 0xf9, 0xff, 0xd6, 0xdc, 0xa2, 0xa3, 0xa5, 0x20a7, 0x192,
  0xe1, 0xed, 0xf3, 0xfa, 0xf1, 0xd1, 0xaa, 0xba, 0xbf, 0x2310, 0xac, 0xbd, 0xbc, 0xa1, 0xab, 0xbb,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
  0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
  0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
  0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
  0x3b1, 0xdf, 0x393, 0x3c0, 0x3a3, 0x3c3, 0xb5, 0x3c4, 0x3a6, 0x398, 0x3a9, 0x3b4, 0x221e, 0x3c6,
  0x3b5, 0x2229, 0x2261, 0xb1, 0x2265, 0x2264, 0x2320, 0x2321, 0xf7, 0x2248, 0xb0, 0x2219, 0xb7,
  0x221a, 0x207f, 0xb2, 0x25a0, 0xa0,
];
const strictUtf8 = new TextDecoder('utf-8', {fatal: true});
function utf8Or(bytes, otherwise) {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    return otherwise;
  }
}
// A field cut to its capacity may end in part of a character, so a word
// (between blanks and line ends) may end so.
function shownWord(word) {
  const whole = utf8Or(word, null);
  if (whole !== null) return whole;
  for (let cut = 1; cut <= 3 && cut <= word.length; cut++) {
    const lead = word[word.length - cut];
    const wants = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    const head = utf8Or(word.subarray(0, word.length - cut), null);
    if (wants <= cut || head === null) continue;
    // The cut character, completed with the least bytes it may go on with,
    // must be one.
    const completed = [...word.subarray(word.length - cut)];
    while (completed.length < wants) {
      completed.push(completed.length > 1 ? 0x80 : lead === 0xe0 ? 0xa0 : lead === 0xf0 ? 0x90 : 0x80);
    }
    if (utf8Or(Uint8Array.from(completed), null) !== null) return head + '\uFFFD';
  }
  return null;
}
function shownLine(bytes) {
  const words = [];
  let start = 0;
  for (let i = 0; i <= bytes.length; i++) {
    if (i < bytes.length && bytes[i] !== 0x20 && bytes[i] !== 0x0d) continue;
    const word = shownWord(bytes.subarray(start, i));
    if (word === null) {
      return String.fromCodePoint(...Array.from(bytes, (b) => (b < 0x80 ? b : kCodePage437[b - 0x80])));
    }
    words.push(word, i < bytes.length ? String.fromCharCode(bytes[i]) : '');
    start = i + 1;
  }
  return words.join('');
}
export function shown(bytes) {
  const lines = [];
  let start = 0;
  for (let end = bytes.indexOf(10); end >= 0; end = bytes.indexOf(10, start)) {
    lines.push(shownLine(bytes.subarray(start, end)));
    start = end + 1;
  }
  lines.push(shownLine(bytes.subarray(start)));
  return lines.join('\n').replace(
      /[\u0000-\u0008\u000B-\u001F\u007F-\u009F\u200E\u200F\u202A-\u202E\u2066-\u2069]/g, '\uFFFD');
}

// A part of a test that this engine cannot run, with the reason: listed by
// the runner at the end of the run (run.mjs), as ctest lists skipped tests.
export function skipPart(reason) {
  const file = process.env.RCPCNV_PART_SKIPS;
  if (!file) return;
  writeFileSync(file, `${reason} (${engineName()})\n`, {flag: 'a'});
}
