/*
 * launchwick: CVhBaseException, the abstract root of the product's exception types.
 *
 * The library exports the class (members, virtual table and type information) and never
 * throws it. The exports follow the GCC (MinGW) C++ ABI: derive from it with a MinGW
 * compiler. Derived classes supply GetErrorText(); operator* returns it.
 */
#ifndef LAUNCHWICK_VH_EXCEPTION_H
#define LAUNCHWICK_VH_EXCEPTION_H

#ifdef __cplusplus

#if defined(LAUNCHWICK_BUILDING)
#define LAUNCHWICK_CLASS
#else
#define LAUNCHWICK_CLASS __declspec(dllimport)
#endif

class LAUNCHWICK_CLASS CVhBaseException {
public:
    CVhBaseException();
    CVhBaseException(const CVhBaseException &other);
    virtual ~CVhBaseException();
    CVhBaseException &operator=(const CVhBaseException &other);

    // The exception's text, as the most derived class supplies it.
    char *operator*();
    virtual char *GetErrorText() = 0;
};

#endif /* __cplusplus */

#endif /* LAUNCHWICK_VH_EXCEPTION_H */
