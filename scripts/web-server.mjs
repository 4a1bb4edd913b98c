// A static file server for the web page on 127.0.0.1: serves one folder, nothing else. Used by
// scripts/web and by the browser tests; any other web server can host the folder as well.
//   node scripts/web-server.mjs FOLDER [PORT] [--policy POLICY]
// PORT 0: any free port; the address is printed. --policy sends a Content-Security-Policy header
// with every file, as a host with a policy of its own would (the page has its own in a <meta>).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const argv = process.argv.slice(2);
const policyAt = argv.indexOf('--policy');
const policy = policyAt >= 0 ? argv.splice(policyAt, 2)[1] : undefined;
const [root, portText = '8080'] = argv;
// A header value is one line of visible characters.
if (!root || argv.length > 2 || (policyAt >= 0 && !/^[\x20-\x7e]+$/.test(policy || ''))) {
  console.error('usage: node scripts/web-server.mjs FOLDER [PORT] [--policy POLICY]');
  process.exit(64);
}
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '': 'text/plain; charset=utf-8',
};

const server = createServer(async (request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const relative = normalize(path === '/' ? '/index.html' : path);
  if (relative.split(sep).includes('..')) {
    response.writeHead(400).end();
    return;
  }
  try {
    const body = await readFile(join(root, relative));
    const headers = { 'Content-Type': types[extname(relative)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    if (policy) headers['Content-Security-Policy'] = policy;
    response.writeHead(200, headers);
    response.end(body);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
  }
});
server.listen(Number(portText), '127.0.0.1', () => {
  console.log(`Serving ${root} on http://127.0.0.1:${server.address().port}/`);
});
