// The generator, off the page's main thread.
//
// Message in:  {n: text of N, crlf: boolean}
// Messages out, in this order:
//   {kind: "files", status, message, files: {name: Uint8Array}, zip: Uint8Array}
//     status and message are the program's own; files and zip are empty
//     unless the status is 0.
//   {kind: "failed", message}
//     instead, when the generator itself cannot run.
//   {kind: "pictures", windows: [{name, shape, spectrum}], frequencies}
//     only after a run with status 0: each window sampled for drawing, and
//     its spectrum in dB below the peak at `frequencies` (in bins).
//
// The program is the command-line one, built for WebAssembly: it runs once
// per request in a fresh instance, in a directory of its own in memory, with
// N as its one argument, and writes LF line ends. CR LF, when asked for, is
// made here, as the Windows build writes it: each LF becomes CR LF.
"use strict";

importScripts("fft-tables-web.js");

const names = ["bitrev.txt", "sincos.txt", "windows.txt"];

async function generate(n) {
    let message = "";
    const program = await createFftTables({
        print: (text) => { message += text + "\n"; },
        printErr: (text) => { message += text + "\n"; },
    });
    program.FS.mkdir("/tables");
    program.FS.chdir("/tables");
    const status = program.callMain([n]);
    const files = {};
    if (status === 0) {
        for (const name of names) {
            files[name] = program.FS.readFile(name);
        }
    }
    return { status, message, files };
}

function withCrLf(bytes) {
    let lines = 0;
    for (const byte of bytes) {
        if (byte === 10) lines++;
    }
    const out = new Uint8Array(bytes.length + lines);
    let j = 0;
    for (const byte of bytes) {
        if (byte === 10) out[j++] = 13;
        out[j++] = byte;
    }
    return out;
}

// A ZIP archive of stored (uncompressed) files: the tables are text a user
// opens at once, and storing keeps this writer a page long.
const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let i = 0; i < 256; i++) {
        let c = i;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[i] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function zip(files) {
    const encoder = new TextEncoder();
    const entries = Object.entries(files).map(([name, data]) => ({ name: encoder.encode(name), data, crc: crc32(data) }));
    const size = entries.reduce((total, e) => total + 30 + 46 + 2 * e.name.length + e.data.length, 22);
    const out = new Uint8Array(size);
    const view = new DataView(out.buffer);
    let at = 0;
    const u16 = (value) => { view.setUint16(at, value, true); at += 2; };
    const u32 = (value) => { view.setUint32(at, value, true); at += 4; };
    // The fields a local header and a central directory entry share.
    const common = (e) => {
        u16(20);      // version needed: 2.0
        u16(0);       // flags
        u16(0);       // method: stored
        u16(0);       // time 00:00
        u16(0x21);    // date 1980-01-01
        u32(e.crc);
        u32(e.data.length);
        u32(e.data.length);
        u16(e.name.length);
        u16(0);       // extra field length
    };
    const offsets = [];
    for (const e of entries) {
        offsets.push(at);
        u32(0x04034b50);
        common(e);
        out.set(e.name, at); at += e.name.length;
        out.set(e.data, at); at += e.data.length;
    }
    const directory = at;
    entries.forEach((e, i) => {
        u32(0x02014b50);
        u16(20);      // made by: 2.0
        common(e);
        u16(0);       // comment length
        u16(0);       // disk
        u16(0);       // internal attributes
        u32(0);       // external attributes
        u32(offsets[i]);
        out.set(e.name, at); at += e.name.length;
    });
    const directorySize = at - directory;
    u32(0x06054b50);
    u16(0);           // this disk
    u16(0);           // the directory's disk
    u16(entries.length);
    u16(entries.length);
    u32(directorySize);
    u32(directory);
    u16(0);           // comment length
    return out;
}

// The three tables of windows.txt, each N values after its header line.
function parseWindows(bytes) {
    const text = new TextDecoder().decode(bytes);
    const tables = [];
    for (const line of text.split("\n")) {
        const header = line.match(/;(\w+) window for N=(\d+)/);
        if (header) {
            tables.push({ name: header[1], values: [] });
        } else if (tables.length && /^\s*\.dw/.test(line)) {
            for (const item of line.replace(/^\s*\.dw/, "").split(",")) tables[tables.length - 1].values.push(Number(item));
        }
    }
    return tables;
}

// |sum of w[k] e^(-2 pi i f k / N)| by Goertzel's recurrence, for each f.
function spectrum(values, frequencies) {
    const n = values.length;
    return frequencies.map((f) => {
        const coefficient = 2 * Math.cos((2 * Math.PI * f) / n);
        let s1 = 0;
        let s2 = 0;
        for (let k = 0; k < n; k++) {
            const s = values[k] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return Math.sqrt(Math.max(0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
    });
}

function pictures(windowsFile) {
    const frequencies = Array.from({ length: 241 }, (_, i) => i * 0.05);
    const windows = parseWindows(windowsFile).map(({ name, values }) => {
        const magnitudes = spectrum(values, frequencies);
        const peak = magnitudes[0];
        const step = Math.max(1, Math.floor(values.length / 1024));
        const shape = [];
        for (let k = 0; k < values.length; k += step) shape.push([k / values.length, values[k] / 32767]);
        return { name, shape, spectrum: magnitudes.map((m) => (m > 0 ? 20 * Math.log10(m / peak) : -200)) };
    });
    return { windows, frequencies };
}

self.onmessage = async (event) => {
    const { n, crlf } = event.data;
    let run;
    try {
        run = await generate(String(n));
    } catch (error) {
        // Outside the program: the page says so in its own words.
        postMessage({ kind: "failed", message: `The generator stopped: ${error.message ?? error} (${error.code ?? error.errno ?? ""})\n` });
        return;
    }
    let files = run.files;
    if (crlf) {
        files = Object.fromEntries(Object.entries(files).map(([name, data]) => [name, withCrLf(data)]));
    }
    const archive = run.status === 0 ? zip(files) : new Uint8Array(0);
    postMessage({ kind: "files", status: run.status, message: run.message, files, zip: archive });
    if (run.status === 0) {
        postMessage({ kind: "pictures", ...pictures(run.files["windows.txt"]) });
    }
};
