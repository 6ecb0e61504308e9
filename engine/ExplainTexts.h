// The words of an explanation and of a diagnosis, in Czech (Windows-1250),
// for every front end that shows them: lorvik-check --explain and the page.
// The structured members stay in the explanation; these are its sentences.
#pragma once

#include <string>

#include "engine/Diagnoses.h"
#include "rules/Explanation.h"

namespace lorvik {

// Each part empty where the explanation has nothing of it.
struct ExplanationWords {
    std::string found;       // "Nalezeno: ..."
    std::string expected;    // "Má být: ..." with its basis in words
    std::string allowed;     // "Přípustné: ..." (sets shortened to ranges)
    std::string basis;       // where the expectation comes from
    std::string arithmetic;  // a check digit's arithmetic in words
    std::string hint;        // a hint, said to be one
    std::string causedBy;    // "Tato chyba plyne z chyby na řádku 17"
    std::string fix;         // the fix and its tier

    bool operator==(const ExplanationWords&) const = default;
};

ExplanationWords DescribeExplanation(const Explanation& explanation);
std::string DescribeDiagnosis(const Diagnosis& diagnosis);

// The short "found -> expected" of the fault list.
std::string FoundToExpected(const Explanation& explanation);

}  // namespace lorvik
