// A throwaway MIT KDC for the Kerberos tests: a realm, a service principal
// and a client principal with their key tables, all in a temporary folder,
// the KDC listening on 127.0.0.1 only.  The process's Kerberos variables
// point into that folder; nothing outside it is touched.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. Spawn passes it on, which is how the Kerberos
// tools receive the variables that Start sets.
extern char** environ;

namespace QuarnTestKdc
{
    // Start does all the set-up in a fixed order: folder, configuration, variables, database,
    // principals, key tables, then the KDC itself. It may stop at any step, and the destructor
    // cleans up whatever was reached, going by m_pid and m_dir.
    class LocalKdc
    {
    public:
        // The configuration texts in Start spell the realm out again, so a change here has to be
        // made there too.
        static constexpr const char* REALM = "QUARN.TEST";
        static constexpr const char* SERVICE = "quarn/localhost@QUARN.TEST";
        static constexpr const char* CLIENT = "client@QUARN.TEST";

        /// Empty on success, else what failed.
        std::string Start()
        {
            // mkdtemp overwrites the X characters in place, so this must be a writable array and
            // not a pointer to a literal.
            char pattern[] = "/tmp/quarn-kdc-XXXXXX";
            if (!mkdtemp(pattern))
            {
                return "mkdtemp failed";
            }
            // Set only once the folder exists, so the destructor never removes a folder that this
            // object did not create.
            m_dir = pattern;
            const int port = FreePort();
            if (port <= 0)
            {
                return "no free port";
            }
            const std::string addr = "127.0.0.1:" + std::to_string(port);
            // With the DNS lookups off, the KDC is found through this file alone, and the host
            // part of the service name stays "localhost" as written. The UDP limit of 1 makes
            // clients try TCP first, the protocol that Accepts probes.
            Write("krb5.conf",
                  "[libdefaults]\n default_realm = QUARN.TEST\n dns_lookup_kdc = false\n dns_lookup_realm = false\n"
                  " rdns = false\n dns_canonicalize_hostname = false\n udp_preference_limit = 1\n"
                  "[realms]\n QUARN.TEST = {\n  kdc = " + addr + "\n }\n");
            Write("kdc.conf",
                  "[kdcdefaults]\n kdc_listen = " + addr + "\n kdc_tcp_listen = " + addr + "\n"
                  "[realms]\n QUARN.TEST = {\n  database_name = " + m_dir + "/principal\n"
                  "  key_stash_file = " + m_dir + "/stash\n  acl_file = " + m_dir + "/kadm5.acl\n"
                  "  kdc_listen = " + addr + "\n  kdc_tcp_listen = " + addr + "\n }\n"
                  "[logging]\n kdc = FILE:" + m_dir + "/kdc.log\n");
            Write("kadm5.acl", "");
            // These must be set before the first Run, since the tools find the configuration and
            // the database through them. The last argument 1 replaces values that the process
            // already had.
            setenv("KRB5_CONFIG", (m_dir + "/krb5.conf").c_str(), 1);
            setenv("KRB5_KDC_PROFILE", (m_dir + "/kdc.conf").c_str(), 1);
            setenv("KRB5CCNAME", ("FILE:" + m_dir + "/ccache").c_str(), 1);
            setenv("KRB5_KTNAME", ("FILE:" + m_dir + "/service.keytab").c_str(), 1);
            // GSSAPI can fetch the client's first ticket from this key table by itself, so no
            // kinit is needed before the tests.
            setenv("KRB5_CLIENT_KTNAME", ("FILE:" + m_dir + "/client.keytab").c_str(), 1);
            setenv("KRB5RCACHETYPE", "none", 1);
            // The -s option stashes the master key in a file, which lets krb5kdc start later
            // without asking for the password.
            if (0 != Run({"/usr/sbin/kdb5_util", "create", "-s", "-r", REALM, "-P", "quarn-master-key"}))
            {
                return "kdb5_util create failed";
            }
            // The order matters: ktadd can only export keys of principals that addprinc has
            // already created.
            for (const std::string& q :
                 {std::string("addprinc -randkey ") + SERVICE, std::string("addprinc -randkey ") + CLIENT,
                  "ktadd -k " + m_dir + "/service.keytab " + SERVICE, "ktadd -k " + m_dir + "/client.keytab " + CLIENT})
            {
                if (0 != Run({"/usr/sbin/kadmin.local", "-r", REALM, "-q", q}))
                {
                    return "kadmin.local failed: " + q;
                }
            }
            // The -n option keeps krb5kdc in the foreground. Otherwise it would detach, and m_pid
            // would name a parent that has already exited instead of the KDC to be stopped.
            std::vector<std::string> kdc = {"/usr/sbin/krb5kdc", "-n", "-r", REALM};
            m_pid = Spawn(kdc);
            if (m_pid <= 0)
            {
                return "krb5kdc did not start";
            }
            // Spawn returns before the KDC has opened its socket, so the port is probed every 20
            // ms for up to 10 seconds. Without this wait the first test could find no KDC.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!Accepts(port))
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    return "krb5kdc does not listen";
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return std::string();
        }

        ~LocalKdc()
        {
            // The check matters beyond saving a call: m_pid is -1 until a KDC runs, and kill with
            // -1 would signal every process the user may signal.
            if (m_pid > 0)
            {
                kill(m_pid, SIGTERM);
                int status;
                // Waiting reaps the child and makes sure that it has stopped writing before its
                // folder is removed.
                waitpid(m_pid, &status, 0);
            }
            if (!m_dir.empty())
            {
                std::error_code ignored;
                // The overload with an error code reports failures without throwing, which a
                // destructor must not do.
                std::filesystem::remove_all(m_dir, ignored);
            }
        }

        const std::string& Dir() const { return m_dir; }

    private:
        void Write(const char* in_name, const std::string& in_text)
        {
            // The temporary stream is closed at the end of the statement, so the text is on file
            // before a tool reads it.
            std::ofstream(m_dir + "/" + in_name) << in_text;
        }

        // Binding to port 0, left by the zeroed address, makes the system pick an unused port,
        // which getsockname then reads back. The result is -1 if either call fails.
        static int FreePort()
        {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof(a);
            int port = -1;
            if (0 == bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) &&
                0 == getsockname(s, reinterpret_cast<sockaddr*>(&a), &len))
            {
                port = ntohs(a.sin_port);
            }
            close(s);
            return port;
        }

        static bool Accepts(int in_port)
        {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(in_port));
            const bool ok = 0 == connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            close(s);
            return ok;
        }

        // Starts a program without waiting for it and returns its process id, or -1 on failure.
        // posix_spawn does not search PATH, so the first argument must be a full path.
        pid_t Spawn(const std::vector<std::string>& in_args)
        {
            std::vector<char*> argv;
            for (const std::string& a : in_args)
            {
                // The pointers refer to the caller's strings, which need to live only until
                // posix_spawn returns; the child has its own copy by then.
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            const std::string log = m_dir + "/tools.log";
            // Output and errors open the same log separately. O_APPEND puts each write at the end,
            // so neither overwrites the other or the output of earlier tools.
            posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            pid_t pid = -1;
            if (0 != posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ))
            {
                pid = -1;
            }
            posix_spawn_file_actions_destroy(&actions);
            return pid;
        }

        int Run(const std::vector<std::string>& in_args)
        {
            const pid_t pid = Spawn(in_args);
            if (pid <= 0)
            {
                return -1;
            }
            int status = 0;
            waitpid(pid, &status, 0);
            // A tool that exits with 2 gives 2, and one ended by a signal gives -1, so callers
            // need only compare with 0.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }

        std::string m_dir;
        pid_t m_pid = -1;
    };
}
