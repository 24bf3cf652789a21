// Serves a built site and the keyword lookups from one origin, as players get
// it: solochain-keywords --web-root SITE on a free loopback port. The server
// says "listening on ADDR:PORT" on its first line.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

export async function startSiteServer({ keywords, data, site }) {
    const args = ["--listen", "127.0.0.1", "--port", "0", "--web-root", site];
    if (data) args.push("--data", data);
    const child = spawn(keywords, args, { stdio: ["ignore", "pipe", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const port = await new Promise((resolve, reject) => {
        const lines = createInterface({ input: child.stdout });
        const timer = setTimeout(() => reject(new Error("the site server did not start: " + stderr)), 10000);
        lines.once("line", (line) => {
            clearTimeout(timer);
            const m = /^listening on 127\.0\.0\.1:(\d+)$/.exec(line);
            if (m) resolve(Number(m[1]));
            else reject(new Error("the site server said: " + line + stderr));
        });
        child.once("exit", (code) => reject(new Error(`the site server exited (${code}): ${stderr}`)));
    });
    return {
        origin: `http://127.0.0.1:${port}`,
        async stop() {
            if (child.exitCode !== null) return;
            const exited = new Promise((resolve) => child.once("exit", resolve));
            child.kill("SIGTERM");
            await exited;
        },
    };
}
