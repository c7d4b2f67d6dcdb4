const messages = {
  2: "too many attempts — try again in 15 minutes",
  3: "can't reach Navidrome",
  4: "sign-in is limited right now — try again later",
};
const code = new URLSearchParams(location.search).get("e");
if (code) document.getElementById("err").textContent = messages[code] ?? "sign-in failed";
