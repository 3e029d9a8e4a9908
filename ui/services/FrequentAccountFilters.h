#pragma once

#include <string_view>

#include "base/CString.h"

// The checks a frequent transferee account's comment and e-mail addresses pass before they are
// kept. All are pure.

// 0 when the comment holds none of the refused words and characters, else the code of the first
// refusal: the words (in any letter case, also inside longer words), each in the order of the
// table, then -13 for a refused character.
int CheckCommentWords(const CString& comment);

// True when a comment holds a character that would change the record text it goes into ("<", ">"
// or "&").
bool CommentBreaksRecord(const CString& comment);

// 1 when the code page 950 text (up to its first zero byte) is an address of the form
// local@domain, else 0. The local part holds printable characters that are not special, and
// quoted strings at its start or after a "."; the domain holds at least one "." and no empty
// label before its end.
int IsValidEmail(std::string_view address);

// 100 when the address holds a refused word (in any letter case) or character, else 0.
int CheckEmailWords(const CString& address);
