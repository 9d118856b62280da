// The generator, off the page's main thread.
//
// Message in:  {n: text of N, crlf: boolean}
// Messages out, in this order:
//   {kind: "files", status, message, files: {name: Blob}, zip: Blob}
//     status and message are the program's own; files and zip are empty
//     unless the status is 0. Blobs pass to the page without a copy, so
//     that its thread never stops for 50 MB.
//   {kind: "failed", message}
//     instead, when the generator itself cannot run.
//   {kind: "pictures", windows: [{name, shape, spectrum, largest, first}], frequencies}
//     only after a run with status 0: each window sampled for drawing, its
//     largest and first values, and its spectrum in dB below the peak at
//     `frequencies` (in bins, up to 12 or N/2, past which the spectrum of
//     N samples repeats).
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

// Indexed loops over typed arrays: an iterator over 50 MB would take seconds.
function withCrLf(bytes) {
    let lines = 0;
    for (let i = 0; i < bytes.length; i++) {
        if (bytes[i] === 10) lines++;
    }
    const out = new Uint8Array(bytes.length + lines);
    let j = 0;
    for (let i = 0; i < bytes.length; i++) {
        const byte = bytes[i];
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

// The MS-DOS time and date of an entry: now, in local time, as an unzipping
// program shows it.
function dosTime(when) {
    return {
        time: (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1),
        date: ((when.getFullYear() - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate(),
    };
}

function zip(files, when) {
    const { time, date } = dosTime(when);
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
        u16(time);
        u16(date);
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

// The three tables of windows.txt, each N values after its header line,
// read from the bytes: decoding 25 MB of text first would take a second.
function parseWindows(bytes) {
    const tables = [];
    const decoder = new TextDecoder();
    let values = null;
    let count = 0;
    for (let at = 0; at < bytes.length;) {
        let end = bytes.indexOf(10, at);
        if (end === -1) end = bytes.length;
        if (bytes[at] === 9 && bytes[at + 1] === 59) {  // "\t;": a header
            const header = decoder.decode(bytes.subarray(at, end)).match(/;(\w+) window for N=(\d+)/);
            if (header) {
                values = new Int32Array(Number(header[2]));
                count = 0;
                tables.push({ name: header[1], values });
            }
        } else if (values && bytes[at] === 9 && bytes[at + 1] === 46) {  // "\t.dw\t": a row
            let number = 0;
            let negative = false;
            let digits = false;
            for (let i = at + 5; i <= end; i++) {
                const c = i < end ? bytes[i] : 44;
                if (c >= 48 && c <= 57) {
                    number = number * 10 + (c - 48);
                    digits = true;
                } else if (c === 45) {
                    negative = true;
                } else if (c === 44 || c === 9) {
                    if (digits && count < values.length) values[count++] = negative ? -number : number;
                    number = 0;
                    negative = false;
                    digits = false;
                }
            }
        }
        at = end + 1;
    }
    return tables;
}

// |sum of w[k] e^(-2 pi i f k / N)| by Goertzel's recurrence, for each f,
// four frequencies to a pass over the values: each recurrence waits on its
// own last step, and four of them side by side keep the processor busy.
function spectrum(values, frequencies) {
    const n = values.length;
    const result = new Array(frequencies.length);
    for (let first = 0; first < frequencies.length; first += 4) {
        const c = [0, 1, 2, 3].map((i) => 2 * Math.cos((2 * Math.PI * (frequencies[first + i] ?? 0)) / n));
        const [c0, c1, c2, c3] = c;
        let a1 = 0, a2 = 0, b1 = 0, b2 = 0, d1 = 0, d2 = 0, e1 = 0, e2 = 0;
        for (let k = 0; k < n; k++) {
            const v = values[k];
            const a = v + c0 * a1 - a2;
            const b = v + c1 * b1 - b2;
            const d = v + c2 * d1 - d2;
            const e = v + c3 * e1 - e2;
            a2 = a1; a1 = a;
            b2 = b1; b1 = b;
            d2 = d1; d1 = d;
            e2 = e1; e1 = e;
        }
        const states = [[a1, a2], [b1, b2], [d1, d2], [e1, e2]];
        for (let i = 0; i < 4 && first + i < frequencies.length; i++) {
            const [s1, s2] = states[i];
            result[first + i] = Math.sqrt(Math.max(0, s1 * s1 + s2 * s2 - c[i] * s1 * s2));
        }
    }
    return result;
}

function pictures(windowsFile) {
    const tables = parseWindows(windowsFile);
    const n = tables.length ? tables[0].values.length : 0;
    const last = Math.min(12, n / 2);
    const step = last >= 12 ? 0.05 : last / 60;
    const frequencies = Array.from({ length: Math.round(last / step) + 1 }, (_, i) => Number((i * step).toFixed(4)));
    const windows = tables.map(({ name, values }) => {
        const magnitudes = spectrum(values, frequencies);
        const peak = magnitudes[0];
        const every = Math.max(1, Math.floor(values.length / 1024));
        const shape = [];
        for (let k = 0; k < values.length; k += every) shape.push([k / values.length, values[k] / 32767]);
        shape.push([1, values[0] / 32767]);  // periodic: n = N is n = 0 again
        let largest = values[0];
        for (let k = 1; k < values.length; k++) largest = Math.max(largest, values[k]);
        return {
            name, shape, largest, first: values[0],
            spectrum: magnitudes.map((m) => (m > 0 ? 20 * Math.log10(m / peak) : -200)),
        };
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
    const blobs = Object.fromEntries(Object.entries(files).map(([name, data]) => [name, new Blob([data], { type: "text/plain" })]));
    const archive = new Blob(run.status === 0 ? [zip(files, new Date())] : [], { type: "application/zip" });
    postMessage({ kind: "files", status: run.status, message: run.message, files: blobs, zip: archive });
    if (run.status === 0) {
        postMessage({ kind: "pictures", ...pictures(run.files["windows.txt"]) });
    }
};
