#include "app/core/localized_text_table.h"

namespace tarnel {

// Columns: de, fr, it, es, nl, sv, pl, ja, ar, zh-Hant.
// clang-format off
const std::array<LocalizedTextRow, localizedTextRowCount> localizedTextTable{{
    {"Preview started: ",
     {"Vorschau gestartet: ", "Aperçu démarré : ", "Anteprima avviata: ", "Vista previa iniciada: ",
      "Voorbeeld gestart: ", "Förhandsvisning startad: ", "Podgląd uruchomiony: ", "プレビュー開始：",
      "تم بدء المعاينة: ", "預覽已啟動："}},
    {"Snap",
     {"Foto", "Photo", "Scatta", "Capturar", "Foto", "Foto", "Zdjęcie", "撮影", "لقطة", "拍照"}},
    {"USB buttons ready",
     {"USB-Tasten bereit", "Boutons USB prêts", "Pulsanti USB pronti", "Botones USB listos",
      "USB-knoppen gereed", "USB-knappar klara", "Przyciski USB gotowe", "USBボタン準備完了",
      "أزرار USB جاهزة", "USB 按鍵已就緒"}},
    {"Auto / System",
     {"Automatisch / System", "Auto / Système", "Automatico / Sistema", "Automático / Sistema",
      "Auto / Systeem", "Automatiskt / System", "Auto / System", "自動 / システム",
      "تلقائي / النظام", "自動 / 系統"}},
    {"Language updated.",
     {"Sprache aktualisiert.", "Langue mise à jour.", "Lingua aggiornata.", "Idioma actualizado.",
      "Taal bijgewerkt.", "Språk uppdaterat.", "Język zaktualizowany.", "言語を更新しました。",
      "تم تحديث اللغة.", "語言已更新。"}},
}};
// clang-format on

}  // namespace tarnel
