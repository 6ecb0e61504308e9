// Account numbers, prefixes and specific symbols made digit by digit, so
// that each passes the tests of the kind of account it stands for.
#pragma once

#include <string>

#include "tools/generator/Random.h"

namespace lorvik::gen {

// Sets the check digit of an account number; false when the sum would need
// a "digit" 10.
bool SetAccountCheckDigit(int* d);

// The account number of a home-bank client of the given agenda.
void MakeHomeAccount(Random& rnd, int agenda, int* d);

// Any account number that passes the modulo-11 test and is not zero.
void MakeAnyAccount(Random& rnd, int* d);

// A prefix that passes the modulo-11 test; the last digit (weight 1) is the
// check digit. Half of them are 000000.
void MakePrefix(Random& rnd, int* d);

// A specific symbol that passes the modulo-10 test and is not zero; with
// lemvo its first three digits are 0.
void MakeCheckedSymbol(Random& rnd, bool lemvo, int* d);

// The first n digits as text, such as the pooling account of the summary.
std::string DigitsText(const int* d, int n);

}  // namespace lorvik::gen
