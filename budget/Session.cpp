/*
 * Gives the program one Session, made on first call, kept until exit.
 */
#include "budget/Session.h"

namespace budget {

Session& session()
{
    static Session instance;
    return instance;
}

} // namespace budget
