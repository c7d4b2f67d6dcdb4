// The JSON API of the server. Every call carries the session cookie; a 401 means the
// session has ended and sends the page to the sign-in page.
import { query } from "./router.js";

export { query };

let onUnauthorized = () => location.assign("/login");

export function setOnUnauthorized(fn) {
  onUnauthorized = fn;
}

async function request(url, init) {
  const res = await fetch(url, { credentials: "same-origin", ...init });
  if (res.status === 401) {
    onUnauthorized();
    throw new Error("signed out");
  }
  let body = null;
  try {
    body = await res.json();
  } catch {
    body = null;
  }
  if (!res.ok) throw new Error(typeof body?.error === "string" && body.error ? body.error : String(res.status));
  return body;
}

export function get(path, params) {
  return request(path + query(params));
}

export function post(path, body) {
  return request(path, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body ?? {}),
  });
}
