"""Builds the packages of another version for the deployment tests: a second
build tree configured with TELM_OTHER_VERSION builds the exe and
Uninstall.exe alone, a 32-bit tree of that version beside it does the same
for the setup's 32-bit half, and the first packs them with this tree's screenshots (no second
screenshot run), signed with a throw-away code-signing certificate made here
by openssl. The certificate
and its key live in that build tree only and are made anew on every run."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import BUILD_DIR, OTHER_DIR, OTHER_VERSION, SOURCE_DIR  # noqa: E402

SIGNING = os.path.join(OTHER_DIR, "signing")


def run(*args, **kwargs):
    print("+", " ".join(args), flush=True)
    subprocess.run(args, check=True, stdin=subprocess.DEVNULL, timeout=900, **kwargs)


def make_certificate():
    """A CA and a code-signing certificate issued by it, as PKCS#12 with a
    password in a file, the form that TELM_SIGN_PFX and
    TELM_SIGN_PASSWORD_FILE take."""
    subprocess.run(["rm", "-rf", SIGNING], check=True)
    os.makedirs(SIGNING)

    def path(name):
        return os.path.join(SIGNING, name)
    with open(path("password.txt"), "w") as f:
        f.write("throw-away\n")
    with open(path("signer.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=codeSigning\nsubjectKeyIdentifier=hash\n"
                "authorityKeyIdentifier=keyid\n")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-keyout", path("ca.key"), "-out", path("ca.pem"), "-subj", "/CN=TelmMedTool Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", path("signer.key"),
        "-out", path("signer.csr"), "-subj", "/CN=TelmMedTool Test Signer/O=TelmMedSuite")
    run("openssl", "x509", "-req", "-in", path("signer.csr"), "-CA", path("ca.pem"),
        "-CAkey", path("ca.key"), "-CAcreateserial", "-days", "2",
        "-extfile", path("signer.ext"), "-out", path("signer.pem"))
    run("openssl", "pkcs12", "-export", "-inkey", path("signer.key"), "-in", path("signer.pem"),
        "-certfile", path("ca.pem"), "-out", path("signer.pfx"),
        "-passout", "file:" + path("password.txt"))
    return {"TELM_SIGN_PFX": path("signer.pfx"),
            "TELM_SIGN_PASSWORD_FILE": path("password.txt")}


def build(tree, toolchain, *options):
    """Configures tree for the other version and builds the two shipped exes."""
    # Without GoogleTest the tree configures the program alone.
    run("cmake", "-S", SOURCE_DIR, "-B", tree, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain,
        "-DCMAKE_BUILD_TYPE=" + os.environ["TELM_BUILD_TYPE"],
        "-DTELM_VERSION=" + OTHER_VERSION, "-DTELM_GOOGLETEST_DIR=" + tree + "/no-tests",
        *options)
    run("cmake", "--build", tree, "--target", "TelmMedTool", "telm_uninstall", "-j", "2")


def main():
    signing = make_certificate()
    win32 = OTHER_DIR + "-win32"
    build(win32, os.path.join(SOURCE_DIR, "cmake", "mingw-w64-i686.cmake"))
    build(OTHER_DIR, os.environ["TELM_TOOLCHAIN_FILE"], "-DTELM_WIN32_DIR=" + win32)
    run("cmake", "-DBINARY_DIR=" + OTHER_DIR,
        "-DSHOTS_DIR=" + os.path.join(BUILD_DIR, "guide", "shots"),
        "-P", os.path.join(SOURCE_DIR, "cmake", "make-package.cmake"),
        env={**os.environ, **signing})


if __name__ == "__main__":
    main()
