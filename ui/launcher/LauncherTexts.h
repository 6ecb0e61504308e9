// What lorvik says on the terminal before any dialog or check exists: its
// usage, an unknown option, and why the dialog cannot be shown. Czech, in
// Windows-1250 like every text of the program; written to the terminal in
// the form its console expects (UTF-8 on Linux, the console's own on
// Windows) by WriteLauncherText. The options and exit statuses stay as
// scripts know them. No toolkit here: lorvik (without Qt) and lorvik-dialog
// both say these.
#pragma once

#include <string>
#include <string_view>

#include "base/Cp1250.h"

namespace lorvik {

inline constexpr std::string_view kUsageText =
    "Použití: lorvik [SOUBOR]\n"
    "         lorvik VSTUP VÝSTUP\n"
    "Zkontroluje datový soubor pro banku (se jménem nnnnnnnn.nnA) před jeho předáním.\n"
    "\n"
    "  lorvik               otevře dialog se souborem, který byl kontrolován naposledy\n"
    "  lorvik SOUBOR        otevře dialog se SOUBOREM v poli pro jméno souboru\n"
    "  lorvik VSTUP VÝSTUP  zkontroluje VSTUP bez okna a zapíše protokol do nového\n"
    "                       souboru VÝSTUP; návratový kód je výsledek kontroly\n"
    "  lorvik --help        vypíše tento text\n"
    "  lorvik --version     vypíše verzi programu\n"
    "\n"
    "Dialog potřebuje grafický displej (X11 nebo Wayland); bez něj to lorvik\n"
    "oznámí a skončí s kódem 21. Kontrola bez okna displej nepotřebuje.\n"
    "Návratové kódy kontroly bez okna: viz lorvik(1).\n"_w1250;

// An option that lorvik does not know, named after the first blank.
inline constexpr std::string_view kUnknownOptionText = "lorvik: neznámý přepínač "_w1250;
inline constexpr std::string_view kTryHelpText = "Nápověda: lorvik --help\n"_w1250;

// Why the dialog cannot be shown (exit status 21), the reason in between.
inline constexpr std::string_view kNoDialogText = "lorvik: dialog nelze zobrazit: "_w1250;
inline constexpr std::string_view kNoDialogHint =
    ".\nKontrola bez okna displej nepotřebuje: lorvik VSTUP VÝSTUP\n"
    "Nápověda: lorvik --help\n"_w1250;

// The reasons.
inline constexpr std::string_view kNoDisplayVariables =
    "není k dispozici grafický displej (není nastavena proměnná DISPLAY ani WAYLAND_DISPLAY)"_w1250;
inline constexpr std::string_view kDisplayUnreachable = "nepodařilo se připojit ke grafickému displeji"_w1250;
inline constexpr std::string_view kDisplayPluginFailed =
    "nepodařilo se spustit zobrazovací modul Qt (proč, říkají jeho zprávy výše)"_w1250;
// The program's own path cannot be read, so the dialog program cannot be
// looked for beside it; the system's description follows.
inline constexpr std::string_view kOwnPathUnknown = "nelze zjistit, kde je program lorvik uložen: "_w1250;
// The paths looked at follow, joined by kAndText.
inline constexpr std::string_view kDialogProgramMissing = "program dialogu nebyl nalezen, hledán byl v "_w1250;
inline constexpr std::string_view kAndText = " a "_w1250;
// The path of the dialog program goes in between.
inline constexpr std::string_view kDialogProgramText = "program dialogu "_w1250;
inline constexpr std::string_view kNotExecutableText = " existuje, ale není spustitelný"_w1250;
inline constexpr std::string_view kCannotStartText = " nelze spustit: "_w1250;

// Writes a text of this table, or one made of its pieces, to standard error
// as the console expects it.
void WriteLauncherText(std::string_view cp1250);

}  // namespace lorvik
