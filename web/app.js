// The page: picks N, starts the generator in a worker, offers the files and
// draws the windows.
//
// N comes from a list of the powers of two from 2 to 1048576, so the form
// cannot ask for anything else. window.fftTables.generate(text, crlf) runs
// the generator on any text, as the program would take it from its command
// line, and resolves to {status, message} once the files are offered: what
// the page shows when a wrong N is forced in.
"use strict";

const colours = { Hanning: "#1f77b4", Hamming: "#ff7f0e", Blackman: "#2ca02c" };
// The highest sidelobe of each window, as F. J. Harris published it (1978).
const publishedSidelobes = { Hanning: -31.5, Hamming: -42.7, Blackman: -58.1 };

const select = document.getElementById("n");
for (let n = 2; n <= 1048576; n *= 2) {
    select.add(new Option(n.toLocaleString("en"), String(n), false, n === 1024));
}

const message = document.getElementById("message");
const working = document.getElementById("working");
const elapsed = document.getElementById("elapsed");
const downloads = document.getElementById("downloads");
const picturesSection = document.getElementById("pictures");
const button = document.getElementById("generate");
const links = {
    "bitrev.txt": document.getElementById("download-bitrev"),
    "sincos.txt": document.getElementById("download-sincos"),
    "windows.txt": document.getElementById("download-windows"),
    zip: document.getElementById("download-zip"),
};

let worker = null;

function sizeText(bytes) {
    return bytes < 1024 ? `${bytes} bytes` : bytes < 1048576 ? `${(bytes / 1024).toFixed(1)} KiB` : `${(bytes / 1048576).toFixed(1)} MiB`;
}

function offer(link, bytes, type) {
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.nextElementSibling.textContent = `(${sizeText(bytes.length)})`;
}

function generate(n, crlf) {
    // A run in progress is abandoned: its worker and its results go.
    if (worker) worker.terminate();
    worker = new Worker("worker.js");
    message.textContent = "";
    message.dataset.state = "working";
    downloads.hidden = true;
    picturesSection.hidden = true;
    working.hidden = false;
    button.disabled = true;
    const started = performance.now();
    const clock = setInterval(() => { elapsed.textContent = `${((performance.now() - started) / 1000).toFixed(1)} s`; }, 100);
    elapsed.textContent = "";
    return new Promise((resolve) => {
        worker.onmessage = (event) => {
            const data = event.data;
            if (data.kind === "files") {
                clearInterval(clock);
                working.hidden = true;
                button.disabled = false;
                message.textContent = data.message;
                message.dataset.state = data.status === 0 ? "done" : "error";
                if (data.status === 0) {
                    for (const [name, bytes] of Object.entries(data.files)) offer(links[name], bytes, "text/plain");
                    offer(links.zip, data.zip, "application/zip");
                    downloads.hidden = false;
                }
                resolve({ status: data.status, message: data.message, seconds: (performance.now() - started) / 1000 });
            } else if (data.kind === "failed") {
                stopped(data.message);
            } else if (data.kind === "pictures") {
                draw(data);
                picturesSection.hidden = false;
                picturesSection.dataset.drawn = String(n);
            }
        };
        // A generator that fails outside the program ends the run with a
        // message of the page's own.
        const stopped = (text) => {
            clearInterval(clock);
            working.hidden = true;
            button.disabled = false;
            message.textContent = text;
            message.dataset.state = "error";
            resolve({ status: -1, message: text, seconds: (performance.now() - started) / 1000 });
        };
        worker.onerror = (event) => {
            event.preventDefault();
            stopped(`The generator stopped: ${event.message}\n`);
        };
        worker.postMessage({ n, crlf });
    });
}

function plot(canvas, { xRange, yRange, xLabel, yLabel, series, lines = [] }) {
    const g = canvas.getContext("2d");
    const { width, height } = canvas;
    const left = 60, right = 110, top = 15, bottom = 40;
    const x = (v) => left + ((v - xRange[0]) / (xRange[1] - xRange[0])) * (width - left - right);
    const y = (v) => top + (1 - (v - yRange[0]) / (yRange[1] - yRange[0])) * (height - top - bottom);
    g.clearRect(0, 0, width, height);
    g.font = "12px sans-serif";
    g.strokeStyle = "#999";
    g.strokeRect(left, top, width - left - right, height - top - bottom);
    g.fillStyle = "#333";
    g.fillText(xLabel, width / 2 - 40, height - 8);
    g.save();
    g.translate(14, height / 2 + 40);
    g.rotate(-Math.PI / 2);
    g.fillText(yLabel, 0, 0);
    g.restore();
    for (const [v, text] of [[xRange[0], xRange[0]], [xRange[1], xRange[1]]]) g.fillText(String(text), x(v) - 6, height - bottom + 14);
    for (const v of [yRange[0], yRange[1]]) g.fillText(String(v), left - 36, y(v) + 4);
    g.save();
    g.beginPath();
    g.rect(left, top, width - left - right, height - top - bottom);
    g.clip();
    for (const line of lines) {
        g.strokeStyle = line.colour;
        g.setLineDash([5, 4]);
        g.beginPath();
        g.moveTo(x(xRange[0]), y(line.y));
        g.lineTo(x(xRange[1]), y(line.y));
        g.stroke();
    }
    g.setLineDash([]);
    g.lineWidth = 2;
    for (const s of series) {
        g.strokeStyle = s.colour;
        g.beginPath();
        s.points.forEach(([px, py], i) => (i ? g.lineTo(x(px), y(py)) : g.moveTo(x(px), y(py))));
        g.stroke();
    }
    g.restore();
    series.forEach((s, i) => {
        g.fillStyle = s.colour;
        g.fillText(s.name, width - right + 10, top + 16 + 18 * i);
    });
    for (const line of lines) {
        g.fillStyle = line.colour;
        g.fillText(`${line.y} dB`, width - right + 10, y(line.y) + 4);
    }
}

function draw({ windows, frequencies }) {
    plot(document.getElementById("window-shapes"), {
        xRange: [0, 1], yRange: [0, 1], xLabel: "n / N", yLabel: "value / 32767",
        series: windows.map((w) => ({ name: w.name, colour: colours[w.name], points: w.shape })),
    });
    plot(document.getElementById("window-spectra"), {
        xRange: [0, 12], yRange: [-100, 5], xLabel: "frequency (bins)", yLabel: "dB below the peak",
        series: windows.map((w) => ({
            name: w.name, colour: colours[w.name],
            points: w.spectrum.map((db, i) => [frequencies[i], Math.max(db, -200)]),
        })),
        lines: windows.map((w) => ({ y: publishedSidelobes[w.name], colour: colours[w.name] })),
    });
}

document.getElementById("form").addEventListener("submit", (event) => {
    event.preventDefault();
    const crlf = document.querySelector('input[name="line-ends"]:checked').value === "crlf";
    generate(select.value, crlf);
});

window.fftTables = { generate };
