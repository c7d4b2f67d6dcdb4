const messages = {
  2: "too many attempts — try again in 15 minutes",
  3: "can't reach Navidrome",
  4: "sign-in is limited right now — try again later",
};
const query = new URLSearchParams(location.search);
const code = query.get("e");
const version = query.get("v");
messages[5] = version
  ? `Navidrome ${version} is too old: vantor needs 0.55.0 or newer`
  : "this server doesn't say which Navidrome it is: vantor needs 0.55.0 or newer";
if (code) document.getElementById("err").textContent = messages[code] ?? "sign-in failed";
