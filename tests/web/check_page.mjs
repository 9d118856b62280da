// The web page in headless Chromium, against the command-line program.
//
// node check_page.mjs --page DIR --program FFT-TABLES.JS --chromium PATH
//                     --driver DIR --work DIR [--bench]
//
// Serves DIR on a local port, opens the page, and for N = 8, 1024 and 65536,
// with LF and with CR LF line ends, generates the tables and downloads each
// file and the archive. Every file must be byte for byte the program's (run
// under this node in a directory of WORK), CR LF being each LF preceded by a
// CR. A wrong N forced into the page must show the program's own message.
// Saves a screenshot in WORK. With --bench, prints how long the page takes to
// generate N = 1024 and N = 1048576 instead. Exits 0 when everything holds,
// 1 when something does not, and 77 (skipped) without the driver or Chromium.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import path from "node:path";

const options = {};
for (let i = 2; i < process.argv.length; i++) {
    const name = process.argv[i].replace(/^--/, "");
    options[name] = name === "bench" ? true : process.argv[++i];
}

const skip = (why) => {
    console.log(`skipped: ${why}`);
    process.exit(77);
};
if (!fs.existsSync(options.chromium)) skip(`no Chromium at ${options.chromium}`);
let puppeteer;
try {
    puppeteer = createRequire(path.join(path.resolve(options.driver), "package.json"))("puppeteer-core");
} catch {
    skip(`puppeteer-core is not installed under ${options.driver}`);
}

const failures = [];
const check = (holds, what) => {
    if (!holds) {
        failures.push(what);
        console.log(`FAILED: ${what}`);
    }
};

const root = path.resolve(options.page);
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
const server = http.createServer((request, response) => {
    const name = path.join(root, path.normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)));
    const file = name.endsWith(path.sep) ? path.join(name, "index.html") : name;
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// The program's files and message for one argument, from a directory of its own.
const scratch = [];
function program(argument) {
    const directory = fs.mkdtempSync(path.join(options.work, "program-"));
    scratch.push(directory);
    let message;
    try {
        message = execFileSync(process.execPath, [path.resolve(options.program), argument], { cwd: directory }).toString();
    } catch (error) {
        message = error.stdout.toString();
    }
    const files = {};
    for (const name of ["bitrev.txt", "sincos.txt", "windows.txt"]) {
        const file = path.join(directory, name);
        if (fs.existsSync(file)) files[name] = fs.readFileSync(file);
    }
    return { message, files };
}

const withCrLf = (bytes) => Buffer.from(bytes.toString("latin1").replace(/\n/g, "\r\n"), "latin1");

// The stored entries of a ZIP archive, by name.
function unzip(bytes) {
    const entries = {};
    let at = 0;
    while (bytes.readUInt32LE(at) === 0x04034b50) {
        const size = bytes.readUInt32LE(at + 18);
        const nameLength = bytes.readUInt16LE(at + 26);
        const extraLength = bytes.readUInt16LE(at + 28);
        const name = bytes.subarray(at + 30, at + 30 + nameLength).toString();
        const start = at + 30 + nameLength + extraLength;
        entries[name] = bytes.subarray(start, start + size);
        at = start + size;
    }
    return entries;
}

const downloadDirectory = fs.mkdtempSync(path.join(options.work, "downloads-"));
const browser = await puppeteer.launch({
    downloadBehavior: { policy: "allow", downloadPath: downloadDirectory },
    executablePath: options.chromium,
    headless: true,
    protocolTimeout: 900000,
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"],
});
try {
    async function openPage() {
        const page = await browser.newPage();
        await page.setViewport({ width: 900, height: 1300 });
        page.on("pageerror", (error) => check(false, `the page threw: ${error.message}`));
        await page.goto(url);
        return page;
    }
    let page = await openPage();

    // Chrome writes a download under a temporary name, then renames it.
    async function download(selector, name) {
        const file = path.join(downloadDirectory, name);
        await page.click(selector);
        const deadline = Date.now() + 15000;
        while (!fs.existsSync(file) || fs.readdirSync(downloadDirectory).some((entry) => entry.endsWith(".crdownload"))) {
            if (Date.now() > deadline) throw new Error(`${name} was never downloaded (the directory holds ${fs.readdirSync(downloadDirectory).join(", ") || "nothing"})`);
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        const bytes = fs.readFileSync(file);
        fs.rmSync(file);
        return bytes;
    }

    async function generateFromForm(n, crlf) {
        await page.select("#n", String(n));
        await page.click(crlf ? 'input[value="crlf"]' : 'input[value="lf"]');
        await page.click("#generate");
        await page.waitForFunction(() => document.getElementById("message").dataset.state !== "working", { timeout: 600000 });
        return page.$eval("#message", (element) => element.textContent);
    }

    if (options.bench) {
        for (const n of [1024, 1048576]) {
            const times = [];
            for (let i = 0; i < 5; i++) {
                times.push(await page.evaluate((text) => window.fftTables.generate(text, false).then((run) => run.seconds), String(n)));
            }
            times.sort((a, b) => a - b);
            console.log(`N = ${n}: median ${times[2].toFixed(3)} s, fastest ${times[0].toFixed(3)} s, of 5 runs (files and archive offered)`);
        }
    } else {
        const defaultLineEnds = await page.$eval('input[value="lf"]', (element) => element.checked);
        check(defaultLineEnds, "LF line ends are the default");
        for (const n of [8, 1024, 65536]) {
            const expected = program(String(n));
            for (const crlf of [false, true]) {
                const mode = crlf ? "CR LF" : "LF";
                // Chrome lets a tab download a file or two, then asks before the
                // next, and headless nobody answers: each download gets a tab.
                const fetched = {};
                for (const name of ["fft-tables.zip", ...Object.keys(expected.files)]) {
                    await page.close();
                    page = await openPage();
                    const message = await generateFromForm(n, crlf);
                    check(message === expected.message, `N = ${n} ${mode}: the page shows ${JSON.stringify(message)}, the program ${JSON.stringify(expected.message)}`);
                    const id = name === "fft-tables.zip" ? "zip" : name.replace(".txt", "");
                    fetched[name] = await download(`#download-${id}`, name);
                }
                const archive = unzip(fetched["fft-tables.zip"]);
                for (const [name, bytes] of Object.entries(expected.files)) {
                    const wanted = crlf ? withCrLf(bytes) : bytes;
                    const got = fetched[name];
                    check(got.equals(wanted), `N = ${n} ${mode}: ${name} downloaded is not the program's (${got.length} bytes against ${wanted.length})`);
                    check(archive[name]?.equals(wanted), `N = ${n} ${mode}: ${name} in the archive is not the program's`);
                }
                check(Object.keys(archive).length === 3, `N = ${n} ${mode}: the archive holds ${Object.keys(archive).join(", ")}`);
            }
        }

        await page.select("#n", "1024");
        await generateFromForm(1024, false);
        await page.waitForFunction(() => document.getElementById("pictures").dataset.drawn === "1024", { timeout: 600000 });
        await page.screenshot({ path: path.join(options.work, "page.png"), fullPage: true });

        for (const wrong of ["1000", "3", "2097152", "x"]) {
            const expected = program(wrong);
            const run = await page.evaluate((text) => window.fftTables.generate(text, false), wrong);
            const shown = await page.$eval("#message", (element) => element.textContent);
            check(run.status !== 0 && shown === expected.message, `N = ${wrong}: the page shows ${JSON.stringify(shown)}, the program ${JSON.stringify(expected.message)}`);
            const offered = await page.$eval("#downloads", (element) => !element.hidden);
            check(!offered, `N = ${wrong}: files are offered after a failed run`);
        }
    }
} finally {
    await browser.close();
    server.close();
    for (const directory of [...scratch, downloadDirectory]) fs.rmSync(directory, { recursive: true, force: true });
}

if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
}
console.log(options.bench ? "done" : "the page writes the program's files, in both line-end modes");
