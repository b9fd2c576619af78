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
    terval.core = new Proxy({}, {
        get: (target, name) => (typeof name === "string" && name !== "then"
            ? (...args) => call(name, args) : undefined),
    });

    // Starts the core: `create`, the module's factory (Emscripten's); `wasm`, its compiled code
    // (bytes), when the factory does not carry it. Compiled asynchronously, as a browser wants
    // it on the main thread.
    terval.startCore = async function (create, wasm) {
        module = await create(wasm ? { wasmBinary: wasm } : {});
    };
})(globalThis.terval || (globalThis.terval = {}));
