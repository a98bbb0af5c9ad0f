import { marque } from "./outil.js";

let evalBloque = false;
try {
  eval("1");
} catch {
  evalBloque = true;
}
window.essai = { marque, evalBloque, pont: typeof window.__PIXOMARE__ === "object" };
