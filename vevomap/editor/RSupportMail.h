#pragma once
// The support mail of the help menus: a new message to the support address
// in the mail program, its subject naming the product, this platform and
// the version. Main thread; a mail program that cannot be started is
// reported to the user by the mail launch itself.
#include <string>

// The subject, e.g. "Tarlen Support Linux v2.90".
std::u16string SupportMailSubject();
void ComposeSupportMail();
