export const marque = "module importé";
