// The web page in headless Chromium, against the command-line program.
//
// node check_page.mjs --page DIR --program FFT-TABLES.JS --chromium PATH
//                     --driver DIR --work DIR [--bench]
//
// Serves DIR on a local port, opens the page, and for N = 8, 1024 and 65536,
// with LF and with CR LF line ends, generates the tables and downloads each
// file and the archive. Every file must be byte for byte the program's (run
// under this node in a directory of WORK), CR LF being each LF preceded by a
// CR; the archive is named for N and the line ends, and its entries carry the
// time they were made. A wrong N forced into the page must show the
// program's own message. Changing N or the line ends withdraws the files of
// the old settings, says so in a live region, and the message speaks of the
// new ones. The page must say what to do when opened from a file (quoting
// its folder), keep its settings in the address, announce a run's start
// only and put the focus on its result, give the plots a text alternative
// with the figures it computed, and at 390 px wide keep the plots' text at
// 11 px or more, the sidelobe lines labelled, no control's label split,
// every control and link 24 px each way, and, at 390 and 320 px, nothing
// wider than the screen. No request may fail. Saves screenshots in WORK.
// With --bench, prints instead how long the page takes to offer the files of
// N = 1024 and N = 1048576 and then to draw their plots, in both line-end
// modes, and the longest task on the page's thread. Exits 0 when everything holds,
// 1 when something does not, and 77 (skipped) without the driver or Chromium.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import path from "node:path";
import zlib from "node:zlib";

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

// The entries of a ZIP archive, by name, inflated; each knows its method.
function unzip(bytes) {
    const entries = {};
    let at = 0;
    while (bytes.readUInt32LE(at) === 0x04034b50) {
        const method = bytes.readUInt16LE(at + 8);
        const time = bytes.readUInt16LE(at + 10);
        const date = bytes.readUInt16LE(at + 12);
        const size = bytes.readUInt32LE(at + 18);
        const nameLength = bytes.readUInt16LE(at + 26);
        const extraLength = bytes.readUInt16LE(at + 28);
        const name = bytes.subarray(at + 30, at + 30 + nameLength).toString();
        const start = at + 30 + nameLength + extraLength;
        const data = bytes.subarray(start, start + size);
        entries[name] = method === 8 ? zlib.inflateRawSync(data) : data;
        entries[name].method = method;
        entries[name].made = new Date((date >> 9) + 1980, ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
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
    async function openPage(address = url, viewport = { width: 900, height: 1300 }) {
        const page = await browser.newPage();
        await page.setViewport(viewport);
        page.on("pageerror", (error) => check(false, `the page threw: ${error.message}`));
        page.on("response", (response) => check(response.status() < 400, `${response.url()} answered ${response.status()}`));
        page.on("requestfailed", (request) => check(request.url().startsWith("blob:") || request.url().startsWith("data:"), `${request.url()} failed`));
        await page.goto(address);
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
        // The files offered, the plots drawn after them, and the longest
        // task on the page's thread meanwhile, for both line ends.
        // The longest the page's thread went without running a 5 ms timer.
        await page.evaluate(() => {
            window.longest = 0;
            let last = performance.now();
            setInterval(() => {
                const now = performance.now();
                window.longest = Math.max(window.longest, now - last);
                last = now;
            }, 5);
        });
        for (const n of [1024, 1048576]) {
            for (const crlf of [false, true]) {
                const runs = [];
                for (let i = 0; i < 5; i++) {
                    runs.push(await page.evaluate(async (text, crlf) => {
                        window.longest = 0;
                        // (An earlier page left the last run's mark in place.)
                        delete document.getElementById("pictures").dataset.drawn;
                        const run = await window.fftTables.generate(text, crlf);
                        const offered = performance.now();
                        while (document.getElementById("pictures").dataset.drawn !== text) await new Promise((resolve) => setTimeout(resolve, 5));
                        const plots = (performance.now() - offered) / 1000;
                        await new Promise((resolve) => setTimeout(resolve, 50));
                        return { files: run.seconds, plots, longest: window.longest };
                    }, String(n), crlf));
                }
                const median = (key) => runs.map((r) => r[key]).sort((a, b) => a - b)[2];
                console.log(`N = ${n}, ${crlf ? "CR LF" : "LF"}: files offered after ${median("files").toFixed(3)} s, plots ${median("plots").toFixed(3)} s later; longest task on the page's thread ${Math.max(...runs.map((r) => r.longest)).toFixed(0)} ms (medians of 5 runs)`);
            }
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
                const zipName = `fft-tables-N${n}-${crlf ? "crlf" : "lf"}.zip`;
                const before = new Date(Date.now() - 2000);
                for (const name of [zipName, ...Object.keys(expected.files)]) {
                    await page.close();
                    page = await openPage();
                    const message = await generateFromForm(n, crlf);
                    check(message === expected.message, `N = ${n} ${mode}: the page shows ${JSON.stringify(message)}, the program ${JSON.stringify(expected.message)}`);
                    const heading = await page.$eval("#downloads-heading", (element) => element.textContent);
                    check(heading === `Files for N = ${n.toLocaleString("en")}, ${mode} line ends`, `N = ${n} ${mode}: the files are headed ${JSON.stringify(heading)}`);
                    const id = name === zipName ? "zip" : name.replace(".txt", "");
                    fetched[name] = await download(`#download-${id}`, name);
                }
                const after = new Date(Date.now() + 2000);
                const archive = unzip(fetched[zipName]);
                for (const [name, entry] of Object.entries(archive)) {
                    check(entry.made >= before && entry.made <= after, `N = ${n} ${mode}: ${name} in the archive is dated ${entry.made}`);
                }
                for (const [name, bytes] of Object.entries(expected.files)) {
                    const wanted = crlf ? withCrLf(bytes) : bytes;
                    const got = fetched[name];
                    check(got.equals(wanted), `N = ${n} ${mode}: ${name} downloaded is not the program's (${got.length} bytes against ${wanted.length})`);
                    check(archive[name]?.equals(wanted), `N = ${n} ${mode}: ${name} in the archive is not the program's`);
                }
                check(Object.keys(archive).length === 3, `N = ${n} ${mode}: the archive holds ${Object.keys(archive).join(", ")}`);
            }
        }

        // One run's announcements, where the focus ends, and the plots'
        // text alternative.
        await page.close();
        page = await openPage();
        await page.evaluate(() => {
            window.announced = [];
            new MutationObserver(() => window.announced.push(document.getElementById("announce").textContent))
                .observe(document.getElementById("announce"), { childList: true, characterData: true, subtree: true });
        });
        await generateFromForm(1024, false);
        await page.waitForFunction(() => document.getElementById("pictures").dataset.drawn === "1024", { timeout: 600000 });
        // Its start, once; its end is read where the focus goes, and only there.
        const announced = (await page.evaluate(() => window.announced)).filter((text) => text !== "");
        check(announced.length === 1 && /^Generating/.test(announced[0]), `one run announces ${JSON.stringify(announced)}`);
        const focused = await page.evaluate(() => document.activeElement.id);
        check(focused === "downloads-heading", `after a run the focus is on ${JSON.stringify(focused)}`);
        const { rows, figures } = await page.evaluate(() => ({
            rows: [...document.querySelectorAll("#figures tbody tr")].map((row) => [...row.cells].map((cell) => cell.textContent)),
            figures: window.fftTables.figures,
        }));
        check(figures.length === 3 && rows.length === 3, `the text alternative has ${rows.length} rows`);
        figures.forEach((f, i) => {
            const row = rows[i] ?? [];
            check(row[0] === f.name && row[1] === String(f.largest) && row[2] === String(f.first) && row[3] === `${f.sidelobe.db} dB at ${f.sidelobe.at} bins`,
                  `the text alternative's row ${JSON.stringify(row)} is not the page's figures ${JSON.stringify(f)}`);
            check(Math.abs(f.sidelobe.db - f.published) < 1.5, `${f.name}: highest sidelobe ${f.sidelobe.db} dB, against ${f.published} dB published`);
        });
        await page.screenshot({ path: path.join(options.work, "page.png"), fullPage: true });

        // Changing N withdraws the old files; the address keeps the settings.
        await page.select("#n", "2048");
        const withdrawn = await page.evaluate(() => ({
            hidden: document.getElementById("downloads").hidden && document.getElementById("pictures").hidden,
            links: [...document.querySelectorAll("#downloads a")].filter((link) => link.href).length,
            address: location.search,
        }));
        check(withdrawn.hidden && withdrawn.links === 0, `after N changes, files are still offered: ${JSON.stringify(withdrawn)}`);
        check(withdrawn.address === "?n=2048&ends=lf", `the address says ${withdrawn.address}`);
        // The message and a live region say so, for the settings as they
        // stand, however many changes follow.
        const said = async () => page.evaluate(() => [document.getElementById("message").textContent, document.getElementById("announce").textContent]);
        const [afterN, withdrawal] = await said();
        check(/N = 2,048, LF line ends/.test(afterN), `after N changes the message says ${JSON.stringify(afterN)}`);
        check(/withdrawn/.test(withdrawal) && /N = 2,048, LF/.test(withdrawal), `the withdrawal is announced as ${JSON.stringify(withdrawal)}`);
        await page.click('input[value="crlf"]');
        const [afterEnds, announcedAfterEnds] = await said();
        check(/N = 2,048, CR LF line ends/.test(afterEnds), `after the line ends change too the message says ${JSON.stringify(afterEnds)}`);
        check(/N = 2,048, CR LF line ends/.test(announcedAfterEnds), `after the line ends change too the live region says ${JSON.stringify(announcedAfterEnds)}`);
        // During a run the focus stays on the button; a change that stops the
        // run leaves no word of it in the live region.
        await page.select("#n", "1048576");
        const generatorLoaded = page.waitForResponse((response) => response.url().endsWith("/fft-tables-web.js"));
        await page.click("#generate");
        await page.waitForFunction(() => document.getElementById("announce").textContent.startsWith("Generating"));
        await generatorLoaded;
        const focusedDuring = await page.evaluate(() => document.activeElement.id);
        check(focusedDuring === "generate", `during a run the focus is on ${JSON.stringify(focusedDuring)}`);
        await page.select("#n", "64");
        const [, announcedAfterStop] = await said();
        check(!/Generating/.test(announcedAfterStop) && /N = 64, CR LF/.test(announcedAfterStop),
              `after a change stops a run the live region says ${JSON.stringify(announcedAfterStop)}`);
        const caption = await page.$eval("#pictures figcaption", (element) => element.textContent);
        check(/against n\/N/.test(caption), `the windows' caption says ${JSON.stringify(caption)}, not what the axis shows`);
        const twiddles = await page.$eval("#download-sincos", (link) => link.parentElement.textContent);
        check(/\[0, π\)/.test(twiddles), `the twiddles are said to cover ${JSON.stringify(twiddles)}`);
        await page.close();
        page = await openPage(`${url}?n=64&ends=crlf`);
        const kept = await page.evaluate(() => [document.getElementById("n").value, document.querySelector('input[name="line-ends"]:checked').value]);
        check(kept[0] === "64" && kept[1] === "crlf", `a reload of ?n=64&ends=crlf shows ${kept}`);
        // An address value the form does not offer is said so, and the
        // address then names what the form shows.
        await page.close();
        page = await openPage(`${url}?n=300&ends=lf`);
        const corrected = await page.evaluate(() => [location.search, document.getElementById("message").textContent]);
        check(corrected[0] === "?n=1024&ends=lf" && /N = 300, which the form does not offer/.test(corrected[1]),
              `an address of ?n=300 leaves ${JSON.stringify(corrected)}`);

        // A phone: the plots' text stays legible and no label splits.
        await page.close();
        page = await openPage(url, { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true });
        await generateFromForm(8, false);
        await page.waitForFunction(() => document.getElementById("pictures").dataset.drawn === "8", { timeout: 600000 });
        const phone = await page.evaluate(() => ({
            text: [...document.querySelectorAll("canvas")].map((canvas) => Number(canvas.dataset.textPx)),
            split: [...document.querySelectorAll("label.choice")].filter((label) => label.getClientRects().length > 1 || label.getBoundingClientRect().height > 2 * parseFloat(getComputedStyle(label).fontSize)).map((label) => label.textContent.trim()),
            note: document.getElementById("spectra-note").textContent,
        }));
        check(phone.text.every((px) => px >= 11), `at 390 px the plots' text is ${phone.text} px`);
        // Nothing sideways, every control and link 24 CSS px each way, and
        // the dashed sidelobe lines keep their levels.
        const fits = await page.evaluate(() => ({
            width: document.documentElement.scrollWidth,
            view: window.innerWidth,
            small: [...document.querySelectorAll("select, button, input, label, #downloads a")]
                .filter((element) => element.getClientRects().length > 0)
                .map((element) => [element.id || element.textContent.trim() || element.value, element.getBoundingClientRect()])
                .filter(([, box]) => box.width < 24 || box.height < 24)
                .map(([name, box]) => `${name} ${box.width.toFixed(0)}x${box.height.toFixed(0)}`),
            labels: document.getElementById("window-spectra").dataset.lineLabels,
        }));
        check(fits.width <= fits.view, `at 390 px the page is ${fits.width} px wide`);
        check(fits.small.length === 0, `at 390 px these are under 24 x 24 px: ${fits.small}`);
        check(fits.labels === "3", `at 390 px the sidelobe lines have ${fits.labels} labels`);
        // At 390 and 320 px: no label inside the plots' frames, where the
        // curves run; the captions' "N - 1" and the like on one line; the
        // table's headers on one line each.
        const unbroken = () => page.evaluate(() => {
            const oneLine = (element) => {
                const height = parseFloat(getComputedStyle(element).lineHeight) || 1.3 * parseFloat(getComputedStyle(element).fontSize);
                return element.getBoundingClientRect().height < 1.6 * height;
            };
            return {
                inFrame: [...document.querySelectorAll("canvas")].map((canvas) => canvas.dataset.labelsInFrame),
                // A space may break, and so may the place after a hyphen:
                // these are held together by no-break spaces and a minus.
                breaks: [...document.querySelectorAll("figcaption")].flatMap((caption) => caption.textContent.match(/N[\s\u00a0]*[-\u2212/][\s\u00a0]*[12]|n[\s\u00a0]*=[\s\u00a0]*0/g) ?? [])
                    .filter((text) => !/^(N\u00a0\u2212\u00a01|N\u00a0\/\u00a02|n\u00a0=\u00a00)$/.test(text)),
                headers: [...document.querySelectorAll("#figures th")].filter((th) => !oneLine(th)).map((th) => th.textContent),
            };
        });
        for (const [width, height] of [[390, 844], [320, 700]]) {
            await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true });
            await page.waitForFunction(() => document.getElementById("pictures").dataset.drawn === "8");
            const shown = await unbroken();
            check(shown.inFrame.every((count) => count === "0"), `at ${width} px labels lie inside the plots: ${shown.inFrame}`);
            check(shown.breaks.length === 0, `at ${width} px a caption may break inside ${JSON.stringify(shown.breaks)}`);
            check(shown.headers.length === 0, `at ${width} px these headers wrap: ${shown.headers}`);
        }
        const narrowest = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
        check(narrowest[0] <= narrowest[1], `at 320 px the page is ${narrowest[0]} px wide`);
        check(phone.split.length === 0, `at 390 px these labels split: ${phone.split}`);
        check(/repeats/.test(phone.note), `at N = 8 the page does not say why the spectrum stops: ${JSON.stringify(phone.note)}`);
        await page.screenshot({ path: path.join(options.work, "phone.png"), fullPage: true });

        // Dark, where the reader's system is.
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
        const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
        check(background === "rgb(22, 22, 22)", `in dark mode the page's background is ${background}`);

        // Opened from a file, the page says what to do.
        await page.close();
        page = await openPage(`file://${path.join(root, "index.html")}`);
        const fromFile = await page.evaluate(async () => ({
            warning: !document.getElementById("served").hidden,
            run: await window.fftTables.generate("16", false),
            shown: document.getElementById("message").textContent,
        }));
        check(fromFile.warning && fromFile.run.status !== 0 && /web server/.test(fromFile.shown), `opened from a file, the page shows ${JSON.stringify(fromFile)}`);
        const hint = await page.$eval("#served code", (element) => element.textContent);
        check(/-b 127\.0\.0\.1 -d '\/.*'$/.test(hint), `opened from a file, the server hint is ${JSON.stringify(hint)}`);
        await page.close();
        page = await openPage();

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
