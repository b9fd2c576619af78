// The rules of a run, from the rules core (core/) compiled to WebAssembly: the very functions the
// desktop calls. terval.core.NAME(...args) calls the core's NAME with these arguments and returns
// its answer, at once; a call the core does not know, or whose arguments do not fit it, throws
// an Error with the core's reason. Arguments and answers travel as JSON: a number that is not
// finite goes as null. The calls work once terval.startCore has resolved; the page's start and
// the tests' loader wait for it.
(function (terval) {
    "use strict";
    let module = null;

    function call(name, args) {
        if (!module) throw new Error("the rules core is not started (" + name + ")");
        const request = JSON.stringify({ f: name, a: args });
        const size = module.lengthBytesUTF8(request) + 1;
        const at = module._malloc(size);
        let answer;
        try {
            module.stringToUTF8(request, at, size);
            answer = JSON.parse(module.UTF8ToString(module._terval_core_call(at)));
        } finally {
            module._free(at);
        }
        if ("error" in answer) throw new Error(name + ": " + answer.error);
        return answer.r;
    }

    // Any name is a call. ("then" is none, so that the object is never taken for a promise.)
    terval.core = new Proxy(
        {},
        {
            get: (target, name) =>
                typeof name === "string" && name !== "then"
                    ? (...args) => call(name, args)
                    : undefined,
        }
    );

    // The 7-bit values a character of the packed text stands for (web/assemble.py's UNSAFE).
    const UNSAFE = [0, 13, 60, 64];

    // Code the page carries packed (web/assemble.py: gzip-compressed, 7 bits to a character),
    // as it was: an ArrayBuffer. Rejects, saying so, in a browser that cannot decompress it.
    terval.unpack = async function (text) {
        if (typeof DecompressionStream !== "function")
            throw new Error(
                "le falta DecompressionStream para descomprimir el código de la " +
                    "página; ábrala en un navegador más reciente"
            );
        // (One pass with no call per value: it runs once, mostly before the browser compiles it.)
        const bytes = new Uint8Array(Math.ceil((text.length * 7) / 4));
        let bits = 0,
            held = 0,
            at = 0;
        for (let i = 0; i < text.length; i++) {
            let value = text.charCodeAt(i);
            if (value >= 0x80) {
                bits = (bits << 7) | UNSAFE[value < 0x100 ? value - 0x80 : (value - 0x100) >> 7];
                held += 7;
                if (held >= 8) {
                    held -= 8;
                    bytes[at++] = bits >> held;
                    bits &= (1 << held) - 1;
                }
                if (value < 0x100) continue;
                value &= 127;
            }
            bits = (bits << 7) | value;
            held += 7;
            if (held >= 8) {
                held -= 8;
                bytes[at++] = bits >> held;
                bits &= (1 << held) - 1;
            }
        }
        const gunzip = new DecompressionStream("gzip");
        const writer = gunzip.writable.getWriter();
        // (Bytes that are not gzip's show as the reading's failure.)
        writer.write(bytes.subarray(0, at)).catch(() => {});
        writer.close().catch(() => {});
        return new Response(gunzip.readable).arrayBuffer();
    };

    // Starts the core: `create`, the module's factory (Emscripten's); `packed`, its compiled
    // code as the page carries it (terval.unpack), when the factory does not carry it. Compiled
    // asynchronously, as a browser wants it on the main thread.
    terval.startCore = async function (create, packed) {
        module = await create(packed ? { wasmBinary: await terval.unpack(packed) } : {});
    };
})(globalThis.terval || (globalThis.terval = {}));
