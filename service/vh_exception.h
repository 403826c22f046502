/**
 * @file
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
/** Imports the class from the DLL. */
#define LAUNCHWICK_CLASS __declspec(dllimport)
#endif

/** The abstract root of the product's exception types; the library never throws it. */
class LAUNCHWICK_CLASS CVhBaseException {
public:
    CVhBaseException();                                         /**< holds nothing */
    CVhBaseException(const CVhBaseException &other);            /**< copies nothing */
    virtual ~CVhBaseException();                                /**< virtual: derive freely */
    CVhBaseException &operator=(const CVhBaseException &other); /**< assigns nothing */

    /** The exception's text: GetErrorText() of the most derived class. */
    char *operator*();
    /** The exception's text, supplied by the derived class. */
    virtual char *GetErrorText() = 0;
};

#endif /* __cplusplus */

#endif /* LAUNCHWICK_VH_EXCEPTION_H */
