// CVhBaseException: the exported root of the product's exception types.
#include "service/vh_exception.h"

// Out of line, so the constructors, destructors, virtual table and type information are
// emitted here and exported by name.
CVhBaseException::CVhBaseException() = default;

CVhBaseException::CVhBaseException(const CVhBaseException &) {}

CVhBaseException::~CVhBaseException() = default;

CVhBaseException &CVhBaseException::operator=(const CVhBaseException &)
{
    return *this;
}

char *CVhBaseException::operator*()
{
    return GetErrorText();
}
