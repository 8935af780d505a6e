import { chromium } from "playwright-core";
import { CHROMIUM, CHROMIUM_ARGS, serve } from "./setup.mjs";
const site = await serve();
const browser = await chromium.launch({ executablePath: CHROMIUM, args: [...CHROMIUM_ARGS, ...(process.argv[3] ? process.argv[3].split(" ") : [])] });
const query = process.argv[2];
const t0 = Date.now();
for (let i = 0; i < 12; i++) {
  const page = await browser.newPage({ viewport: { width: Number(process.env.W ?? 1280), height: Number(process.env.H ?? 720) } });
  await page.goto(query === "blank" ? "about:blank" : `${site.url}${query}`);
  if (query !== "blank") await page.waitForFunction(() => document.getElementById("timing").textContent !== "", null, { timeout: 60000 });
  if (process.env.HOLD) await page.waitForTimeout(Number(process.env.HOLD)); await page.close();
}
console.log(query, (Date.now() - t0) / 12, "ms a page");
await browser.close(); site.server.close();
