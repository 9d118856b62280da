// The page: picks N, starts the generator in a worker, offers the files and
// draws the windows.
//
// N comes from a list of the powers of two from 2 to 1048576, so the form
// cannot ask for anything else. window.fftTables.generate(text, crlf) runs
// the generator on any text, as the program would take it from its command
// line, and resolves to {status, message, seconds} once the files are
// offered: what the page shows when a wrong N is forced in.
// window.fftTables.figures holds the figures of the last plots, as the table
// under them gives them.
//
// The files on offer are always those of the form as it stands: changing N
// or the line ends withdraws them. Both settings live in the address
// (?n=1024&ends=crlf), so a reload or a shared link keeps them.
"use strict";

// The highest sidelobe of each window, as F. J. Harris published it (1978).
const publishedSidelobes = { Hanning: -31.5, Hamming: -42.7, Blackman: -58.1 };

const select = document.getElementById("n");
for (let n = 2; n <= 1048576; n *= 2) {
    select.add(new Option(n.toLocaleString("en"), String(n), false, n === 1024));
}

const form = document.getElementById("form");
const message = document.getElementById("message");
const announce = document.getElementById("announce");
const working = document.getElementById("working");
const elapsed = document.getElementById("elapsed");
const downloads = document.getElementById("downloads");
const downloadsHeading = document.getElementById("downloads-heading");
const picturesSection = document.getElementById("pictures");
const button = document.getElementById("generate");
const links = {
    "bitrev.txt": document.getElementById("download-bitrev"),
    "sincos.txt": document.getElementById("download-sincos"),
    "windows.txt": document.getElementById("download-windows"),
    zip: document.getElementById("download-zip"),
};

const lineEnds = () => document.querySelector('input[name="line-ends"]:checked').value;
const describe = (n, crlf) => `N = ${Number(n).toLocaleString("en")}, ${crlf ? "CR LF" : "LF"} line ends`;

// The settings the address asks for, where they are ones the form offers;
// one it does not offer is said so, and the address then names the form's.
{
    const asked = new URLSearchParams(location.search);
    const unknown = [];
    if ([...select.options].some((option) => option.value === asked.get("n"))) {
        select.value = asked.get("n");
    } else if (asked.has("n")) {
        unknown.push(`N = ${asked.get("n")}`);
    }
    const ends = [...document.querySelectorAll('input[name="line-ends"]')].find((input) => input.value === asked.get("ends"));
    if (ends) {
        ends.checked = true;
    } else if (asked.has("ends")) {
        unknown.push(`line ends "${asked.get("ends")}"`);
    }
    if (unknown.length > 0) {
        message.textContent = `The address asked for ${unknown.join(" and ")}, which the form does not offer: ` +
            `Generate makes the files for ${describe(select.value, lineEnds() === "crlf")}.\n`;
        message.dataset.state = "idle";
        history.replaceState(null, "", `?n=${select.value}&ends=${lineEnds()}`);
    }
}

// A worker is not started for a page opened from a file: say so, in words.
const fromFile = location.protocol === "file:";
if (fromFile) {
    // In single quotes, as a shell takes a folder with spaces.
    const folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, "")) || "/";
    document.getElementById("folder").textContent = `'${folder.replace(/'/g, "'\\''")}'`;
    document.getElementById("served").hidden = false;
}

let worker = null;
let lastDrawing = null;

function sizeText(bytes) {
    return bytes < 1024 ? `${bytes} bytes` : bytes < 1048576 ? `${(bytes / 1024).toFixed(1)} KiB` : `${(bytes / 1048576).toFixed(1)} MiB`;
}

function offer(link, blob) {
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(blob);
    link.nextElementSibling.textContent = `(${sizeText(blob.size)})`;
}

// What the form no longer says is not offered.
function withdraw() {
    for (const link of Object.values(links)) {
        if (link.href) URL.revokeObjectURL(link.href);
        link.removeAttribute("href");
    }
    downloads.hidden = true;
    picturesSection.hidden = true;
    delete picturesSection.dataset.drawn;
    lastDrawing = null;
}

function remember() {
    history.replaceState(null, "", `?n=${select.value}&ends=${lineEnds()}`);
}

form.addEventListener("change", () => {
    remember();
    const abandoned = running();
    if (worker) worker.terminate();
    worker = null;
    const hadFiles = !downloads.hidden;
    withdraw();
    stopWorking();
    // Whatever the message said was about the settings before: it speaks of
    // these now, and a screen reader is told that the files went.
    const settings = describe(select.value, lineEnds() === "crlf");
    if (message.textContent !== "") {
        message.textContent = `The settings changed: Generate makes the files for ${settings}.\n`;
        message.dataset.state = "idle";
    }
    // The live region never keeps words of settings the form no longer has,
    // nor of a run it stopped.
    if (abandoned) {
        announce.textContent = `The run stopped with the change: Generate makes the files for ${settings}.`;
    } else if (hadFiles || announce.textContent !== "") {
        announce.textContent = `The files were withdrawn: Generate makes the files for ${settings}.`;
    }
});

let clock = null;
// While a run works the button says so but stays where the focus is: a
// disabled button would drop the keyboard's focus to the page.
const running = () => button.getAttribute("aria-disabled") === "true";
function stopWorking() {
    clearInterval(clock);
    working.hidden = true;
    button.removeAttribute("aria-disabled");
}

function generate(n, crlf) {
    // A run in progress is abandoned: its worker and its results go.
    if (worker) worker.terminate();
    worker = null;
    withdraw();
    const started = performance.now();
    const settings = describe(n, crlf);
    const finish = (status, text) => {
        stopWorking();
        message.textContent = text;
        message.dataset.state = status === 0 ? "done" : "error";
        // The focus goes to what says the outcome, the files' heading or the
        // message, which is read out there: an announcement too would say it
        // twice.
        announce.textContent = "";
        (status === 0 ? downloadsHeading : message).focus();
        return { status, message: text, seconds: (performance.now() - started) / 1000 };
    };
    if (fromFile) {
        return Promise.resolve(finish(-1, document.getElementById("served").textContent.replace(/\s+/g, " ").trim() + "\n"));
    }
    try {
        worker = new Worker("worker.js");
    } catch (error) {
        return Promise.resolve(finish(-1, `The generator cannot start here (${error.message}). Serve the page over HTTP.\n`));
    }
    message.textContent = "";
    message.dataset.state = "working";
    working.hidden = false;
    button.setAttribute("aria-disabled", "true");
    announce.textContent = `Generating the tables for ${settings}.`;
    elapsed.textContent = "";
    clock = setInterval(() => { elapsed.textContent = `${((performance.now() - started) / 1000).toFixed(1)} s`; }, 100);
    const mine = worker;
    return new Promise((resolve) => {
        // A worker the page has let go of says nothing more: Chromium may
        // still deliver the error of a load that its end cut short.
        mine.onmessage = (event) => {
            if (worker !== mine) return;
            const data = event.data;
            if (data.kind === "files") {
                if (data.status === 0) {
                    for (const [name, blob] of Object.entries(data.files)) offer(links[name], blob);
                    const zipName = `fft-tables-N${n}-${crlf ? "crlf" : "lf"}.zip`;
                    links.zip.download = zipName;
                    links.zip.textContent = zipName;
                    offer(links.zip, data.zip);
                    downloadsHeading.textContent = `Files for ${settings}`;
                    downloads.hidden = false;
                }
                resolve(finish(data.status, data.message));
            } else if (data.kind === "failed") {
                resolve(finish(-1, data.message));
            } else if (data.kind === "pictures") {
                // Shown first: a canvas out of sight has no size to draw at.
                picturesSection.hidden = false;
                lastDrawing = { n: Number(n), ...data };
                draw(lastDrawing);
                picturesSection.dataset.drawn = String(n);
            }
        };
        // A generator that fails outside the program ends the run with a
        // message of the page's own.
        mine.onerror = (event) => {
            event.preventDefault();
            if (worker !== mine) return;
            resolve(finish(-1, `The generator stopped: ${event.message}\n`));
        };
        mine.postMessage({ n, crlf });
    });
}

// Steps of 1, 2 or 5 times a power of ten, about `count` of them over the range.
function ticks([low, high], count) {
    const rough = (high - low) / count;
    const power = 10 ** Math.floor(Math.log10(rough));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough);
    const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    const values = [];
    for (let k = Math.ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k++) values.push(Number((k * step).toFixed(decimals)));
    return values;
}

const fontPx = 12;

function plot(canvas, { xRange, yRange, xLabel, yLabel, series, lines = [] }) {
    // Drawn at the canvas's own size on the page, so that its text keeps
    // its size on a narrow screen.
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth;
    const height = Math.round(Math.max(220, Math.min(320, width * 0.45)));
    canvas.style.height = `${height}px`;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    const g = canvas.getContext("2d");
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    const style = getComputedStyle(document.documentElement);
    const colour = (name) => style.getPropertyValue(`--${name}`).trim();
    const narrow = width < 500;
    // On a narrow screen the legend goes under the frame, two names a row,
    // and the frame ends just above it.
    const legendRows = Math.ceil(series.length / 2);
    const left = 48, right = narrow ? 8 : 118, top = 12, bottom = narrow ? 38 + 16 * legendRows : 44;
    const x = (v) => left + ((v - xRange[0]) / (xRange[1] - xRange[0])) * (width - left - right);
    const y = (v) => top + (1 - (v - yRange[0]) / (yRange[1] - yRange[0])) * (height - top - bottom);
    g.clearRect(0, 0, width, height);
    g.font = `${fontPx}px system-ui, sans-serif`;
    canvas.dataset.textPx = String((fontPx * ratio * canvas.clientWidth) / canvas.width);
    g.lineWidth = 1;
    g.fillStyle = colour("text");
    g.textAlign = "center";
    for (const v of ticks(xRange, narrow ? 4 : 8)) {
        g.strokeStyle = colour("grid");
        g.beginPath();
        g.moveTo(x(v), top);
        g.lineTo(x(v), height - bottom);
        g.stroke();
        g.fillText(String(v), x(v), height - bottom + 14);
    }
    g.textAlign = "right";
    for (const v of ticks(yRange, 5)) {
        g.strokeStyle = colour("grid");
        g.beginPath();
        g.moveTo(left, y(v));
        g.lineTo(width - right, y(v));
        g.stroke();
        g.fillText(String(v), left - 4, y(v) + 4);
    }
    g.strokeStyle = colour("axis");
    g.strokeRect(left, top, width - left - right, height - top - bottom);
    g.textAlign = "center";
    g.fillText(xLabel, left + (width - left - right) / 2, height - bottom + 30);
    g.save();
    g.translate(12, top + (height - top - bottom) / 2);
    g.rotate(-Math.PI / 2);
    g.fillText(yLabel, 0, 0);
    g.restore();
    g.save();
    g.beginPath();
    g.rect(left, top, width - left - right, height - top - bottom);
    g.clip();
    for (const line of lines) {
        g.strokeStyle = colour(line.name.toLowerCase());
        g.setLineDash([5, 4]);
        g.beginPath();
        g.moveTo(x(xRange[0]), y(line.y));
        g.lineTo(x(xRange[1]), y(line.y));
        g.stroke();
    }
    g.setLineDash([]);
    // Widest first, so that a curve lying on another still shows around it.
    series.forEach((s, i) => {
        g.strokeStyle = colour(s.name.toLowerCase());
        g.lineWidth = [5, 3, 1.5][i] ?? 1.5;
        g.beginPath();
        s.points.forEach(([px, py], k) => (k ? g.lineTo(x(px), y(py)) : g.moveTo(x(px), y(py))));
        g.stroke();
    });
    g.restore();
    g.textAlign = "left";
    // On a narrow screen the published sidelobes' levels go into the legend,
    // off the curves, which cross the frame's right edge there.
    const level = (name) => lines.find((line) => line.name === name);
    series.forEach((s, i) => {
        g.fillStyle = colour(s.name.toLowerCase());
        const base = s.same ? `${s.name} (= ${s.same})` : s.name;
        const label = narrow && level(s.name) ? `${base}, ${level(s.name).y} dB` : base;
        if (narrow) {
            g.fillText(label, left + (i % 2) * (width - left) / 2, height - bottom + 46 + 16 * Math.floor(i / 2));
        } else {
            g.fillText(label, width - right + 10, top + 16 + 18 * i);
        }
    });
    // The published sidelobes' levels: beside the frame, at each dashed
    // line, or on a narrow screen in the legend, as above; never inside the
    // frame, where the curves are.
    g.textAlign = "left";
    canvas.dataset.lineLabels = String(lines.length);
    canvas.dataset.labelsInFrame = "0";
    for (const line of lines) {
        if (!narrow) {
            g.fillStyle = colour(line.name.toLowerCase());
            g.fillText(`${line.y} dB`, width - right + 10, y(line.y) + 4);
        }
    }
}

// The highest sidelobe: the largest level past the first minimum beside the
// main lobe, and where it lies; none where the drawn bins hold no sidelobe.
function highestSidelobe(spectrum, frequencies) {
    let i = 1;
    while (i < spectrum.length && spectrum[i] <= spectrum[i - 1]) i++;
    let best = null;
    for (; i < spectrum.length; i++) {
        if (!best || spectrum[i] > best.db) best = { db: spectrum[i], at: frequencies[i] };
    }
    return best;
}

function draw({ n, windows, frequencies }) {
    const same = (a, b) => a.shape.length === b.shape.length && a.shape.every(([, v], i) => v === b.shape[i][1]);
    const series = windows.map((w, i) => ({ ...w, same: windows.slice(0, i).find((earlier) => same(earlier, w))?.name }));
    const lastBin = frequencies[frequencies.length - 1];
    plot(document.getElementById("window-shapes"), {
        xRange: [0, 1], yRange: [0, 1], xLabel: "n / N", yLabel: "value / 32767",
        series: series.map((w) => ({ name: w.name, same: w.same, points: w.shape })),
    });
    plot(document.getElementById("window-spectra"), {
        xRange: [0, lastBin], yRange: [-100, 0], xLabel: "distance from the tone (bins)", yLabel: "dB below the peak",
        series: series.map((w) => ({
            name: w.name, same: w.same,
            points: w.spectrum.map((db, i) => [frequencies[i], Math.max(db, -200)]),
        })),
        lines: windows.map((w) => ({ name: w.name, y: publishedSidelobes[w.name] })),
    });
    document.getElementById("spectra-note").textContent = lastBin < 12
        ? `For N = ${n} only bins 0 to ${lastBin} are drawn: the spectrum of N samples repeats every N bins and mirrors at N\u00a0/\u00a02.`
        : "";
    const figures = windows.map((w) => {
        const sidelobe = highestSidelobe(w.spectrum, frequencies);
        return {
            name: w.name, largest: w.largest, first: w.first, published: publishedSidelobes[w.name],
            sidelobe: sidelobe && { db: Number(sidelobe.db.toFixed(1)), at: Number(sidelobe.at.toFixed(2)) },
        };
    });
    window.fftTables.figures = figures;
    document.getElementById("figures-n").textContent = Number(n).toLocaleString("en");
    const body = document.querySelector("#figures tbody");
    body.replaceChildren(...figures.map((f) => {
        const row = document.createElement("tr");
        const cells = [f.name, String(f.largest), String(f.first),
            f.sidelobe ? `${f.sidelobe.db} dB at ${f.sidelobe.at} bins` : "none within the drawn bins", `${f.published} dB`];
        for (const text of cells) {
            const cell = document.createElement("td");
            cell.textContent = text;
            row.append(cell);
        }
        return row;
    }));
}

window.addEventListener("resize", () => { if (lastDrawing) draw(lastDrawing); });

form.addEventListener("submit", (event) => {
    event.preventDefault();
    if (running()) return;
    remember();
    generate(select.value, lineEnds() === "crlf");
});

window.fftTables = { generate, figures: null };
