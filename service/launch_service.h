/**
 * @file
 * launchwick: launch service management.
 *
 * Installs, queries and removes the agent's launch service, grants account rights and
 * scrambles passwords. All functions use the WINAPI (stdcall) convention; they return 0 on
 * success and -1 on failure unless said otherwise.
 *
 * Each function that takes text has a wide twin (suffix W, `wchar_t` UTF-16 strings). Both
 * routes run the same code: an ANSI function converts its strings with the ANSI code page
 * and calls the wide one's implementation. Where every text of a call is representable in
 * the ANSI code page, the two routes leave the same service, registry record and install
 * log, byte for byte; only the wide route can name folders, accounts and passwords beyond
 * it. Unpaired surrogates are refused wherever a wide text is taken.
 *
 * Texts beyond the ANSI code page are stored in a marked form: the UTF-8 bytes of the text
 * after the seven characters "*UTF-8*". This applies to the scrambled account name of the
 * registry record ("type1"), which otherwise holds the ANSI bytes as it always did ('*'
 * cannot occur in a user or domain name, so no reader can take the marked form for another
 * account), and to passwords scrambled by EncryptStringW.
 */
#ifndef LAUNCHWICK_LAUNCH_SERVICE_H
#define LAUNCHWICK_LAUNCH_SERVICE_H

#include <stddef.h>   /* wchar_t */

#ifndef WINAPI
#define WINAPI __stdcall
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Service query ================================================================== */

/* The launch service's names come from the agent configuration file
   "<agent's exe dir>\\..\\dat\\orv_agent.cfg" (section "Attributes": "ExecutableName",
   "ProductName", "NoPostfix"), read afresh on every call; without it the service is
   "VarnholtAgent". A configuration whose names do not fit 255 characters, or whose product
   name holds a slash or backslash (no service name can), is refused. The file is read in
   the ANSI code page, or as UTF-16 when it starts with a byte order mark: the way to name a
   product beyond the code page. */

/** 1 when the launch service of the installation rooted at install_root (the agent lies in
   `install_root\bin`) is registered and this caller may open it for removal, else 0. A null
   root gives 0. Also exported as _IsServiceInstalledEx@4. */
int WINAPI IsServiceInstalledEx(const char *install_root);

/** IsServiceInstalledEx for the installation whose bin directory holds the calling
   program. Also exported as _IsServiceInstalled@0. */
int WINAPI IsServiceInstalled(void);

/** IsServiceInstalledEx for a wide install_root. Also exported as _IsServiceInstalledExW@4. */
int WINAPI IsServiceInstalledExW(const wchar_t *install_root);

/* ==== Password scrambling ============================================================ */

/** Scrambles the NUL-terminated plain text (null scrambles as "no password") into out as
   lower-case hexadecimal. out_size must exceed the text's length: 8 + 2 * strlen(plain)
   characters, one more for an empty input. out is untouched on failure, and an out_size
   above INT_MAX (a negative int passed as unsigned) fails. */
int WINAPI EncryptString(const char *plain, char *out, unsigned out_size);

/** As EncryptString for length bytes of data, which may hold NULs; length -1 measures a
   NUL-terminated string. */
int WINAPI EncryptStringWithLen(const char *data, int length, char *out, unsigned out_size);

/** Scrambles wide plain text into out (out_size characters), for InstallLaunchServiceExW.
   Text representable in the ANSI code page is scrambled as its ANSI bytes, exactly as
   EncryptString does; other text as its marked UTF-8 form ("*UTF-8*" and the UTF-8 bytes),
   which only the wide installer reads back. 24 + 6 * wcslen(plain) characters always
   suffice. Fails (-1, out untouched) for an unpaired surrogate or too small an out_size.
   Also exported as _EncryptStringW@12. */
int WINAPI EncryptStringW(const wchar_t *plain, wchar_t *out, unsigned out_size);

/* ==== Account rights and identity ==================================================== */

/** Grants the right (for example "SeServiceLogonRight") to the account user_name on
   system_name (null: this machine) through the local security authority. Names are at
   most 255 characters. */
int WINAPI SetUserRight(const char *user_name, const char *system_name, const char *right_name);

/** SetUserRight with wide names. Also exported as _SetUserRightW@12. */
int WINAPI SetUserRightW(const wchar_t *user_name, const wchar_t *system_name,
                         const wchar_t *right_name);

/** Writes "DOMAIN\\user" of the account the calling thread runs as (impersonated or not)
   into out. With out_size too small, out is empty and the last error is 122; out_size 0
   or above INT_MAX (a negative int passed as unsigned) writes nothing, last error 87. */
int WINAPI GetCurrentUserAndDomain(char *out, unsigned out_size);

/** GetCurrentUserAndDomain into a wide out of out_size characters. Also exported as
   _GetCurrentUserAndDomainW@8. */
int WINAPI GetCurrentUserAndDomainW(wchar_t *out, unsigned out_size);

/* ==== Installation and removal ======================================================= */

/** Installs the launch service, the agent run as "\"<exe_dir>\\<agent>\" -service" under the
   local system account: automatic start and started now, or demand start and not started
   when bit 0 of flags is set. With a user_name (null or empty: none), the account is first
   granted SeServiceLogonRight (and SeInteractiveLogonRight), qualified as "DOMAIN\\user"
   into user_name_with_domain (512 bytes suffice; required even without an account),
   proven by starting a short-lived validate service under it with the password (scrambled
   by EncryptString, plain text accepted, null for none), and recorded with the password
   argument under `HKEY_LOCAL_MACHINE\SOFTWARE\<service name>`. The fifth argument is
   ignored. Every step writes a line to `%TEMP%\launchwickservice_install.log` (else %TMP%),
   rewritten by each call; passwords never reach it. A call that fails after creating the
   service deletes it again and puts back the record as it was before the call; rights
   granted stay. */
int WINAPI InstallLaunchServiceEx(const char *exe_dir, const char *user_name,
                                  const char *password, char *user_name_with_domain,
                                  int ignored, int flags);

/** InstallLaunchServiceEx with flags 0. */
int WINAPI InstallLaunchService(const char *exe_dir, const char *user_name,
                                const char *password, char *user_name_with_domain, int ignored);

/** Removes the launch service of the agent in exe_dir (null or empty: the calling program's
   directory; otherwise it must exist): deletes the registry record, sets the agent's stop
   event, asks the service to stop and deletes it. While the service reports that it is
   stopping, the call polls once per second for at most 30 seconds, then deletes it anyway
   (the system removes it when it stops). Account rights stay granted. 0 when the service
   was found and its deletion requested, -1 otherwise. */
int WINAPI RemoveLaunchServiceEx(const char *exe_dir);

/** RemoveLaunchServiceEx(NULL). */
int WINAPI RemoveLaunchService(void);

/** InstallLaunchServiceEx with wide strings; user_name_with_domain receives the qualified
   name in wide characters (512 suffice). The service manager gets the wide texts, and the
   configuration is read through the wide path, so exe_dir may lie in any folder.
   The password is scrambled text from EncryptStringW or EncryptString (plain text is
   accepted as with the ANSI function). A call whose texts are all representable in the
   ANSI code page writes the install log in that code page, as InstallLaunchServiceEx does;
   any other call writes it in UTF-8, starting with a byte order mark (EF BB BF). A text
   with an unpaired surrogate fails with its log line before anything is changed. Also
   exported as _InstallLaunchServiceExW@24. */
int WINAPI InstallLaunchServiceExW(const wchar_t *exe_dir, const wchar_t *user_name,
                                   const wchar_t *password, wchar_t *user_name_with_domain,
                                   int ignored, int flags);

/** RemoveLaunchServiceEx with a wide exe_dir (null or empty: the calling program's
   directory). Also exported as _RemoveLaunchServiceExW@4. */
int WINAPI RemoveLaunchServiceExW(const wchar_t *exe_dir);

#ifdef __cplusplus
}
#endif

#endif /* LAUNCHWICK_LAUNCH_SERVICE_H */
