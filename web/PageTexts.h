// The texts of the page that do not come with a check: the words it shares
// with the program (the dialog's buttons and notices, the protocol's labels
// and column titles), taken from the core's tables, and its own words. The
// build writes them into the page (index.html) and into page-texts.js, from
// which the page's script (its module texts.js) takes every text it shows.
#pragma once

#include <string>
#include <string_view>

namespace lorvik::web {

// Every text by its key, as one JSON object of UTF-8 strings. A text with a
// part that the page's script fills in names it in braces: "Vybráno: {names}".
std::string PageTextsJson();

// The page's template with every "{{key}}" replaced by that text, escaped
// for HTML. Throws std::invalid_argument for a key that names no text or a
// "{{" without its "}}".
std::string FillPageTemplate(std::string_view html);

// The same for the web app manifest, a JSON file: every text escaped as
// within a JSON string.
std::string FillManifestTemplate(std::string_view json);

}  // namespace lorvik::web
