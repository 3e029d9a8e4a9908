#!/usr/bin/env node
// Drives the card page in headless Chromium over the DevTools protocol (on a pipe, in real time):
// serves the page on its own loopback origin, loads it there, runs the steps against the service
// and prints what each step got and the requests the browser made.
//
//   page-driver.js --chromium PATH --profile DIR --origin http://127.0.0.1:39180
//                  --port SERVICE_PORT --steps FILE [--browser-log FILE]
//                  [--hints-origin ORIGIN --hint-hosts HOST,HOST...]
//
// FILE holds one step a line: a transport (https, http, preflight, websocket), a tab, the request.
// With --hints-origin, a page of another origin is open in a tab of its own while the steps run:
// it holds two preconnect hints to the service's HTTPS port for each host, one anonymous and one
// with credentials, so the browser opens a connection for each and sends nothing on it.
// Output, one line each, fields separated by tabs (tabs, newlines and backslashes in a field
// escaped as \t, \n and \\):
//   step     transport  status  text...   (see card-page.html)
//   request  method     url     type      (each request the browser sent, preflights included)
//   response status     url               (each answer it got)
//   ran      ms                           (how long the steps took)
// Exit 0 once every step has run; 2 when the browser or the page could not be driven, or when the
// browser's start with the pages' loads, or the steps, outlast their bound.
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');

// The bounds of the browser's start with the pages' loads (well over a minute on a loaded small
// machine) and, once the page is there, of its steps.
const kLoadPatience = 150000;
const kStepsPatience = 120000;

function options() {
    const args = process.argv.slice(2);
    const read = {};
    for (let i = 0; i + 1 < args.length; i += 2) {
        read[args[i].replace(/^--/, '')] = args[i + 1];
    }
    for (const name of ['chromium', 'profile', 'origin', 'port', 'steps']) {
        if (!read[name]) {
            throw new Error('missing --' + name);
        }
    }
    return read;
}

function field(value) {
    return String(value).replace(/\\/g, '\\\\').replace(/\t/g, '\\t').replace(/\n/g, '\\n')
        .replace(/\r/g, '\\r');
}

function say(...fields) {
    process.stdout.write(fields.map(field).join('\t') + '\n');
}

// The page of preconnect hints: two for each host.
function hintsPage(port, hosts) {
    const links = hosts.flatMap((host) => ['anonymous', 'use-credentials'].map((mode) =>
        '<link rel="preconnect" href="https://' + host + ':' + port + '/" crossorigin="' + mode +
        '">'));
    return '<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n' + links.join('\n') +
        '\n<title>Hints</title>\n</head>\n<body>Hints</body>\n</html>\n';
}

// Serves the page at "/" on the origin's port, on loopback only.
function servePage(origin, page) {
    const server = http.createServer((request, response) => {
        if (request.method === 'GET' && request.url === '/') {
            response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
            response.end(page);
        } else {
            response.writeHead(404);
            response.end();
        }
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(Number(new URL(origin).port), '127.0.0.1', () => resolve(server));
    });
}

// The DevTools protocol over Chromium's pipe: NUL-ended JSON messages on descriptors 3 and 4.
class DevTools {
    constructor(browser) {
        this.input = browser.stdio[3];
        this.next = 1;
        this.pending = new Map();
        this.listeners = [];
        let buffered = '';
        browser.stdio[4].on('data', (chunk) => {
            buffered += chunk.toString('utf8');
            let end;
            while ((end = buffered.indexOf('\0')) >= 0) {
                const message = JSON.parse(buffered.slice(0, end));
                buffered = buffered.slice(end + 1);
                this.receive(message);
            }
        });
    }

    receive(message) {
        if (message.id !== undefined && this.pending.has(message.id)) {
            const {resolve, reject} = this.pending.get(message.id);
            this.pending.delete(message.id);
            if (message.error) {
                reject(new Error(JSON.stringify(message.error)));
            } else {
                resolve(message.result);
            }
            return;
        }
        for (const listener of this.listeners) {
            listener(message);
        }
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.next++;
        const message = {id, method, params};
        if (sessionId) {
            message.sessionId = sessionId;
        }
        return new Promise((resolve, reject) => {
            this.pending.set(id, {resolve, reject});
            this.input.write(JSON.stringify(message) + '\0');
        });
    }

    on(method, listener) {
        this.listeners.push((message) => {
            if (message.method === method) {
                listener(message.params, message.sessionId);
            }
        });
    }

    once(method, sessionId) {
        return new Promise((resolve) => {
            let done = false;
            this.on(method, (params, from) => {
                if (!done && from === sessionId) {
                    done = true;
                    resolve(params);
                }
            });
        });
    }
}

// The browser's own messages go to the log file when one is given.
function startBrowser(chromium, profile, log) {
    const errors = log ? fs.openSync(log, 'a') : 'ignore';
    return spawn(chromium, [
        '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--user-data-dir=' + profile, '--remote-debugging-pipe', 'about:blank',
    ], {stdio: ['ignore', 'ignore', errors, 'pipe', 'pipe']});
}

// Opens a tab and loads the origin's page in it, once `watch` (given the tab's session) has
// set up what it needs; returns the tab's session.
async function openTab(devtools, origin, watch = async () => {}) {
    const {targetId} = await devtools.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await devtools.send('Target.attachToTarget', {targetId, flatten: true});
    await watch(sessionId);
    await devtools.send('Page.enable', {}, sessionId);
    const loaded = devtools.once('Page.loadEventFired', sessionId);
    const navigation = await devtools.send('Page.navigate', {url: origin + '/'}, sessionId);
    if (navigation.errorText) {
        throw new Error('the page did not load: ' + navigation.errorText);
    }
    await loaded;
    return sessionId;
}

// Prints the requests the tab's page makes and the answers it gets.
async function watchNetwork(devtools, sessionId) {
    devtools.on('Network.requestWillBeSent', (params, from) => {
        if (from === sessionId) {
            say('request', params.request.method, params.request.url, params.type || '');
        }
    });
    devtools.on('Network.responseReceived', (params, from) => {
        if (from === sessionId) {
            say('response', params.response.status, params.response.url);
        }
    });
    await devtools.send('Network.enable', {}, sessionId);
}

// The time the browser takes to act on a loaded page's hints.
const kHintsSettle = 1000;

// `loaded` is called once the page is there, before the steps run.
async function drive(devtools, settings, loaded) {
    const steps = fs.readFileSync(settings.steps, 'utf8').split('\n').filter((line) => line)
        .map((line) => {
            const tab = line.indexOf('\t');
            return [line.slice(0, tab), line.slice(tab + 1)];
        });
    if (settings['hints-origin']) {
        await openTab(devtools, settings['hints-origin']);
        await new Promise((resolve) => setTimeout(resolve, kHintsSettle));
    }
    const sessionId = await openTab(devtools, settings.origin,
        (session) => watchNetwork(devtools, session));
    loaded();
    const expression = 'runSteps(' + JSON.stringify(Number(settings.port)) + ', ' +
        JSON.stringify(steps) + ')';
    const started = Date.now();
    const evaluated = await devtools.send('Runtime.evaluate',
        {expression, awaitPromise: true, returnByValue: true}, sessionId);
    const took = Date.now() - started;
    if (evaluated.exceptionDetails) {
        throw new Error('the page failed: ' + JSON.stringify(evaluated.exceptionDetails));
    }
    for (const result of evaluated.result.value) {
        say('step', ...result);
    }
    say('ran', took);
}

async function main() {
    const settings = options();
    const pages = [await servePage(settings.origin,
        fs.readFileSync(path.join(__dirname, 'card-page.html')))];
    if (settings['hints-origin']) {
        const hosts = (settings['hint-hosts'] || '').split(',').filter((host) => host);
        pages.push(await servePage(settings['hints-origin'], hintsPage(settings.port, hosts)));
    }
    const browser = startBrowser(settings.chromium, settings.profile, settings['browser-log']);
    const ended = new Promise((resolve) => browser.once('exit', resolve));
    // The driver ends, the browser with it, when the stage has not ended within its patience.
    let timer;
    const bound = (stage, patience) => {
        clearTimeout(timer);
        timer = setTimeout(() => {
            process.stderr.write('page-driver: ' + stage + ' not done within ' + patience + ' ms\n');
            browser.kill('SIGKILL');
            process.exit(2);
        }, patience);
    };
    bound("the browser's start and the page's load", kLoadPatience);
    let status = 0;
    try {
        const devtools = new DevTools(browser);
        const loaded = () => bound('the steps', kStepsPatience);
        await Promise.race([drive(devtools, settings, loaded), ended.then((code) => {
            throw new Error('the browser ended (' + code + ')');
        })]);
        await devtools.send('Browser.close').catch(() => {});
    } catch (error) {
        process.stderr.write('page-driver: ' + error.message + '\n');
        status = 2;
    }
    browser.kill('SIGTERM');
    await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 5000))]);
    clearTimeout(timer);
    for (const page of pages) {
        page.close();
    }
    process.exit(status);
}

main().catch((error) => {
    process.stderr.write('page-driver: ' + error.message + '\n');
    process.exit(2);
});
