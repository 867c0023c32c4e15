<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Solvenar</source>
        <translation>Über Solvenar</translation>
    </message>
    <message>
        <source>&lt;b&gt;Solvenar&lt;/b&gt; version</source>
        <translation>&lt;b&gt;Solvenar&lt;/b&gt; Version</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Solvenar developers

This is experimental software.

Distributed under the MIT/X11 software license, see the accompanying file COPYING or http://www.opensource.org/licenses/mit-license.php.

This product includes cryptographic software from the OpenSSL Project for use in the OpenSSL Toolkit (https://www.openssl.org/), the Berkeley DB database, the Boost libraries and the Qt toolkit, with thanks to their authors.</source>
        <translation>Copyright © 2026 Die Solvenar-Entwickler

Dies ist experimentelle Software.

Veröffentlicht unter der MIT/X11-Softwarelizenz, siehe die beiliegende Datei COPYING oder http://www.opensource.org/licenses/mit-license.php.

Dieses Produkt enthält kryptographische Software des OpenSSL-Projekts zur Verwendung im OpenSSL-Toolkit (https://www.openssl.org/), die Datenbank Berkeley DB, die Boost-Bibliotheken und das Qt-Toolkit, mit Dank an ihre Autoren.</translation>
    </message>
</context>
<context>
    <name>AddressBookPage</name>
    <message>
        <source>Address Book</source>
        <translation>Adressbuch</translation>
    </message>
    <message>
        <source>These are your Solvenar addresses for receiving payments. You may want to give a different one to each sender so you can keep track of who is paying you.</source>
        <translation>Dies sind Ihre Solvenar-Adressen zum Empfangen von Zahlungen. Es empfiehlt sich, jedem Absender eine eigene Adresse zu geben, damit Sie nachvollziehen können, wer Sie bezahlt.</translation>
    </message>
    <message>
        <source>Double-click to edit address or label</source>
        <translation>Doppelklicken, um Adresse oder Bezeichnung zu bearbeiten</translation>
    </message>
    <message>
        <source>Create a new address</source>
        <translation>Eine neue Adresse erstellen</translation>
    </message>
    <message>
        <source>&amp;New Address</source>
        <translation>&amp;Neue Adresse</translation>
    </message>
    <message>
        <source>Copy the currently selected address to the system clipboard</source>
        <translation>Die ausgewählte Adresse in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;Copy Address</source>
        <translation>Adresse &amp;kopieren</translation>
    </message>
    <message>
        <source>Show &amp;QR Code</source>
        <translation>&amp;QR-Code anzeigen</translation>
    </message>
    <message>
        <source>Sign a message to prove you own a Talvern address</source>
        <translation>Eine Nachricht signieren, um zu beweisen, dass Ihnen eine Talvern-Adresse gehört</translation>
    </message>
    <message>
        <source>&amp;Sign Message</source>
        <translation>Nachricht &amp;signieren</translation>
    </message>
    <message>
        <source>Verify a message to ensure it was signed with a specified Talvern address</source>
        <translation>Eine Nachricht verifizieren, um sicherzustellen, dass sie mit einer bestimmten Talvern-Adresse signiert wurde</translation>
    </message>
    <message>
        <source>&amp;Verify Message</source>
        <translation>Nachricht &amp;verifizieren</translation>
    </message>
    <message>
        <source>Delete the currently selected address from the list. Only sending addresses can be deleted.</source>
        <translation>Die ausgewählte Adresse aus der Liste löschen. Nur Zahlungsadressen können gelöscht werden.</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Copy &amp;Label</source>
        <translation>&amp;Bezeichnung kopieren</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>B&amp;earbeiten</translation>
    </message>
    <message>
        <source>Export Address Book Data</source>
        <translation>Adressbuch exportieren</translation>
    </message>
    <message>
        <source>Comma separated file (*.csv)</source>
        <translation>Kommagetrennte Datei (*.csv)</translation>
    </message>
    <message>
        <source>Error exporting</source>
        <translation>Fehler beim Exportieren</translation>
    </message>
    <message>
        <source>Could not write to file %1.</source>
        <translation>Die Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>AddressTableModel</name>
    <message>
        <source>Label</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>(no label)</source>
        <translation>(keine Bezeichnung)</translation>
    </message>
</context>
<context>
    <name>AskPassphraseDialog</name>
    <message>
        <source>Passphrase Dialog</source>
        <translation>Passphrase</translation>
    </message>
    <message>
        <source>Enter passphrase</source>
        <translation>Passphrase eingeben</translation>
    </message>
    <message>
        <source>New passphrase</source>
        <translation>Neue Passphrase</translation>
    </message>
    <message>
        <source>Repeat new passphrase</source>
        <translation>Neue Passphrase wiederholen</translation>
    </message>
    <message>
        <source>Warning: The Caps Lock key is on.</source>
        <translation>Warnung: Die Feststelltaste ist aktiviert.</translation>
    </message>
    <message>
        <source>Enter the new passphrase to the wallet.&lt;br/&gt;Please use a passphrase of &lt;b&gt;10 or more random characters&lt;/b&gt;, or &lt;b&gt;eight or more words&lt;/b&gt;.</source>
        <translation>Geben Sie die neue Passphrase der Wallet ein.&lt;br/&gt;Bitte verwenden Sie eine Passphrase aus &lt;b&gt;10 oder mehr zufälligen Zeichen&lt;/b&gt; oder aus &lt;b&gt;acht oder mehr Wörtern&lt;/b&gt;.</translation>
    </message>
    <message>
        <source>Encrypt wallet</source>
        <translation>Wallet verschlüsseln</translation>
    </message>
    <message>
        <source>This operation needs your wallet passphrase to unlock the wallet.</source>
        <translation>Für diesen Vorgang wird Ihre Passphrase benötigt, um die Wallet zu entsperren.</translation>
    </message>
    <message>
        <source>Unlock wallet</source>
        <translation>Wallet entsperren</translation>
    </message>
    <message>
        <source>This operation needs your wallet passphrase to decrypt the wallet.</source>
        <translation>Für diesen Vorgang wird Ihre Passphrase benötigt, um die Wallet zu entschlüsseln.</translation>
    </message>
    <message>
        <source>Decrypt wallet</source>
        <translation>Wallet entschlüsseln</translation>
    </message>
    <message>
        <source>Change passphrase</source>
        <translation>Passphrase ändern</translation>
    </message>
    <message>
        <source>Enter the old and new passphrase to the wallet.</source>
        <translation>Geben Sie die alte und die neue Passphrase der Wallet ein.</translation>
    </message>
    <message>
        <source>The passphrase contains the character U+0000, which cannot be used in a passphrase.</source>
        <translation>Die Passphrase enthält das Zeichen U+0000, das in einer Passphrase nicht verwendet werden kann.</translation>
    </message>
    <message>
        <source>Confirm wallet encryption</source>
        <translation>Verschlüsselung der Wallet bestätigen</translation>
    </message>
    <message>
        <source>WARNING: If you encrypt your wallet and lose your passphrase, you will &lt;b&gt;LOSE ALL OF YOUR SOLVENARS&lt;/b&gt;!
Are you sure you wish to encrypt your wallet?</source>
        <translation>WARNUNG: Wenn Sie Ihre Wallet verschlüsseln und die Passphrase verlieren, werden Sie &lt;b&gt;ALLE IHRE SOLVENARS VERLIEREN&lt;/b&gt;!
Sind Sie sicher, dass Sie Ihre Wallet verschlüsseln möchten?</translation>
    </message>
    <message>
        <source>Wallet encryption failed</source>
        <translation>Verschlüsselung der Wallet fehlgeschlagen</translation>
    </message>
    <message>
        <source>The supplied passphrases do not match.</source>
        <translation>Die eingegebenen Passphrasen stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Wallet encrypted</source>
        <translation>Wallet verschlüsselt</translation>
    </message>
    <message>
        <source>Solvenar will close now to finish the encryption process. Remember that encrypting your wallet cannot fully protect your solvenars from being stolen by malware infecting your computer.</source>
        <translation>Solvenar wird jetzt beendet, um die Verschlüsselung abzuschließen. Bedenken Sie, dass die Verschlüsselung Ihrer Wallet Ihre Solvenars nicht vollständig vor Diebstahl durch Schadsoftware auf Ihrem Computer schützen kann.</translation>
    </message>
    <message>
        <source>Wallet encryption failed due to an internal error. Your wallet was not encrypted.</source>
        <translation>Die Verschlüsselung der Wallet ist wegen eines internen Fehlers fehlgeschlagen. Ihre Wallet wurde nicht verschlüsselt.</translation>
    </message>
    <message>
        <source>Wallet unlock failed</source>
        <translation>Entsperren der Wallet fehlgeschlagen</translation>
    </message>
    <message>
        <source>The passphrase entered for the wallet decryption was incorrect.</source>
        <translation>Die zum Entschlüsseln der Wallet eingegebene Passphrase ist falsch.</translation>
    </message>
    <message>
        <source>Wallet decryption failed</source>
        <translation>Entschlüsselung der Wallet fehlgeschlagen</translation>
    </message>
    <message>
        <source>Wallet decryption is not supported.</source>
        <translation>Das Entschlüsseln der Wallet wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>Wallet passphrase was successfully changed.</source>
        <translation>Die Passphrase der Wallet wurde erfolgreich geändert.</translation>
    </message>
</context>
<context>
    <name>EditAddressDialog</name>
    <message>
        <source>Edit Address</source>
        <translation>Adresse bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Label</source>
        <translation>&amp;Bezeichnung</translation>
    </message>
    <message>
        <source>The label associated with this address book entry</source>
        <translation>Die Bezeichnung dieses Adressbucheintrags</translation>
    </message>
    <message>
        <source>&amp;Address</source>
        <translation>&amp;Adresse</translation>
    </message>
    <message>
        <source>The address associated with this address book entry. This can only be modified for sending addresses.</source>
        <translation>Die Adresse dieses Adressbucheintrags. Sie kann nur bei Zahlungsadressen geändert werden.</translation>
    </message>
    <message>
        <source>New receiving address</source>
        <translation>Neue Empfangsadresse</translation>
    </message>
    <message>
        <source>New sending address</source>
        <translation>Neue Zahlungsadresse</translation>
    </message>
    <message>
        <source>Edit receiving address</source>
        <translation>Empfangsadresse bearbeiten</translation>
    </message>
    <message>
        <source>Edit sending address</source>
        <translation>Zahlungsadresse bearbeiten</translation>
    </message>
    <message>
        <source>The entered address &quot;%1&quot; is not a valid Solvenar address.</source>
        <translation>Die eingegebene Adresse „%1“ ist keine gültige Solvenar-Adresse.</translation>
    </message>
    <message>
        <source>The entered address &quot;%1&quot; is already in the address book.</source>
        <translation>Die eingegebene Adresse „%1“ ist bereits im Adressbuch.</translation>
    </message>
    <message>
        <source>Could not unlock wallet.</source>
        <translation>Die Wallet konnte nicht entsperrt werden.</translation>
    </message>
    <message>
        <source>New key generation failed.</source>
        <translation>Das Erzeugen eines neuen Schlüssels ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>GUIUtil::HelpMessageBox</name>
    <message>
        <source>Solvenar-Qt</source>
        <translation>Solvenar-Qt</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Aufruf:</translation>
    </message>
    <message>
        <source>command-line options</source>
        <translation>Kommandozeilenoptionen</translation>
    </message>
    <message>
        <source>UI options</source>
        <translation>Optionen der Benutzeroberfläche</translation>
    </message>
    <message>
        <source>Set language, for example &quot;de_DE&quot; (default: system locale)</source>
        <translation>Sprache festlegen, zum Beispiel „de_DE“ (Standard: Sprache des Systems)</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Minimiert starten</translation>
    </message>
    <message>
        <source>Show splash screen on startup (default: 1)</source>
        <translation>Startbild beim Start anzeigen (Standard: 1)</translation>
    </message>
</context>
<context>
    <name>MiningPage</name>
    <message>
        <source>Dig</source>
        <translation>Schürfen</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Threads</source>
        <translation>Threads</translation>
    </message>
    <message>
        <source>Scantime</source>
        <translation>Suchzeit</translation>
    </message>
    <message>
        <source>Start Dig</source>
        <translation>Schürfen starten</translation>
    </message>
    <message>
        <source>Solo Dig</source>
        <translation>Allein schürfen</translation>
    </message>
    <message>
        <source>Herd Dig</source>
        <translation>Im Pool schürfen</translation>
    </message>
    <message>
        <source>Debug Logging</source>
        <translation>Debug-Protokoll</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Speed: N/A</source>
        <translation>Geschwindigkeit: k. A.</translation>
    </message>
    <message>
        <source>Accepted: 0 - Rejected: 0</source>
        <translation>Angenommen: 0 - Abgelehnt: 0</translation>
    </message>
    <message>
        <source>Share accepted</source>
        <translation>Anteil angenommen</translation>
    </message>
    <message>
        <source>Share rejected</source>
        <translation>Anteil abgelehnt</translation>
    </message>
    <message>
        <source>LONGPOLL detected a new block</source>
        <translation>LONGPOLL hat einen neuen Block erkannt</translation>
    </message>
    <message>
        <source>Miner didn&apos;t start properly. Try checking your settings.</source>
        <translation>Der Miner ist nicht richtig gestartet. Prüfen Sie Ihre Einstellungen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect. Please check your username and password.</source>
        <translation>Keine Verbindung möglich. Bitte prüfen Sie Benutzername und Passwort.</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect. Please check pool server and port.</source>
        <translation>Keine Verbindung möglich. Bitte prüfen Sie Server und Port des Pools.</translation>
    </message>
    <message>
        <source>Couldn&apos;t communicate with server. Retrying in 30 seconds.</source>
        <translation>Keine Verständigung mit dem Server möglich. Neuer Versuch in 30 Sekunden.</translation>
    </message>
    <message>
        <source>Speed: %1 khash/sec - %2 thread(s)</source>
        <translation>Geschwindigkeit: %1 khash/s - %2 Thread(s)</translation>
    </message>
    <message>
        <source>Speed: ~%1 khash/sec - %2 thread(s)</source>
        <translation>Geschwindigkeit: ~%1 khash/s - %2 Thread(s)</translation>
    </message>
    <message>
        <source>Accepted: %1 (%3) - Rejected: %2 (%4)</source>
        <translation>Angenommen: %1 (%3) - Abgelehnt: %2 (%4)</translation>
    </message>
    <message>
        <source>Solo dig start</source>
        <translation>Alleiniges Schürfen gestartet</translation>
    </message>
    <message>
        <source>Dig start</source>
        <translation>Schürfen gestartet</translation>
    </message>
    <message>
        <source>No dig such fail</source>
        <translation>Schürfen ließ sich nicht starten</translation>
    </message>
    <message>
        <source>Solo dig stop</source>
        <translation>Alleiniges Schürfen beendet</translation>
    </message>
    <message>
        <source>Dig exit</source>
        <translation>Schürfen beendet</translation>
    </message>
    <message>
        <source>Stop Dig</source>
        <translation>Schürfen beenden</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Main</source>
        <translation>&amp;Allgemein</translation>
    </message>
    <message>
        <source>Optional transaction fee per kB that helps make sure your transactions are processed quickly. Most transactions are 1 kB. Fee 0.01 recommended.</source>
        <translation>Freiwillige Transaktionsgebühr pro kB, die dazu beiträgt, dass Ihre Transaktionen schnell bearbeitet werden. Die meisten Transaktionen sind 1 kB groß. Empfohlen wird eine Gebühr von 0.01.</translation>
    </message>
    <message>
        <source>Pay transaction &amp;fee</source>
        <translation>Transaktions&amp;gebühr bezahlen</translation>
    </message>
    <message>
        <source>Automatically start Solvenar after logging in to the system.</source>
        <translation>Solvenar nach der Anmeldung am System automatisch starten.</translation>
    </message>
    <message>
        <source>&amp;Start Solvenar on system login</source>
        <translation>Solvenar bei der Anmeldung am System &amp;starten</translation>
    </message>
    <message>
        <source>Detach block and address databases at shutdown. This means they can be moved to another data directory, but it slows down shutdown. The wallet is always detached.</source>
        <translation>Block- und Adressdatenbanken beim Beenden abkoppeln. Sie können dann in ein anderes Datenverzeichnis verschoben werden, das Beenden dauert aber länger. Die Wallet wird immer abgekoppelt.</translation>
    </message>
    <message>
        <source>&amp;Detach databases at shutdown</source>
        <translation>&amp;Datenbanken beim Beenden abkoppeln</translation>
    </message>
    <message>
        <source>&amp;Network</source>
        <translation>&amp;Netzwerk</translation>
    </message>
    <message>
        <source>Automatically open the Solvenar client port on the router. This only works when your router supports UPnP and it is enabled.</source>
        <translation>Den Port des Solvenar-Clients automatisch im Router öffnen. Das funktioniert nur, wenn Ihr Router UPnP unterstützt und es eingeschaltet ist.</translation>
    </message>
    <message>
        <source>Map port using &amp;UPnP</source>
        <translation>Port über &amp;UPnP weiterleiten</translation>
    </message>
    <message>
        <source>Connect to the Solvenar network through a SOCKS proxy (e.g. when connecting through Tor).</source>
        <translation>Über einen SOCKS-Proxy mit dem Solvenar-Netzwerk verbinden (z. B. bei einer Verbindung über Tor).</translation>
    </message>
    <message>
        <source>&amp;Connect through SOCKS proxy:</source>
        <translation>Über SOCKS-Proxy &amp;verbinden:</translation>
    </message>
    <message>
        <source>Proxy &amp;IP:</source>
        <translation>Proxy-&amp;IP:</translation>
    </message>
    <message>
        <source>IP address of the proxy (e.g. 127.0.0.1)</source>
        <translation>IP-Adresse des Proxys (z. B. 127.0.0.1)</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port:</translation>
    </message>
    <message>
        <source>Port of the proxy (e.g. 9050)</source>
        <translation>Port des Proxys (z. B. 9050)</translation>
    </message>
    <message>
        <source>SOCKS &amp;Version:</source>
        <translation>SOCKS-V&amp;ersion:</translation>
    </message>
    <message>
        <source>SOCKS version of the proxy (e.g. 5)</source>
        <translation>SOCKS-Version des Proxys (z. B. 5)</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>Show only a tray icon after minimizing the window.</source>
        <translation>Nach dem Minimieren des Fensters nur ein Symbol im Infobereich anzeigen.</translation>
    </message>
    <message>
        <source>&amp;Minimize to the tray instead of the taskbar</source>
        <translation>In den Infobereich statt in die Taskleiste &amp;minimieren</translation>
    </message>
    <message>
        <source>Minimize instead of exit the application when the window is closed. When this option is enabled, the application will be closed only after selecting Quit in the menu.</source>
        <translation>Die Anwendung beim Schließen des Fensters minimieren statt beenden. Ist diese Option eingeschaltet, wird die Anwendung erst beendet, wenn im Menü „Beenden“ gewählt wird.</translation>
    </message>
    <message>
        <source>M&amp;inimize on close</source>
        <translation>Beim Schließen m&amp;inimieren</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>An&amp;zeige</translation>
    </message>
    <message>
        <source>User Interface &amp;language:</source>
        <translation>&amp;Sprache der Benutzeroberfläche:</translation>
    </message>
    <message>
        <source>The user interface language can be set here. This setting will take effect after restarting Solvenar.</source>
        <translation>Hier wird die Sprache der Benutzeroberfläche festgelegt. Diese Einstellung wird nach einem Neustart von Solvenar wirksam.</translation>
    </message>
    <message>
        <source>&amp;Unit to show amounts in:</source>
        <translation>&amp;Einheit der angezeigten Beträge:</translation>
    </message>
    <message>
        <source>Choose the default subdivision unit to show in the interface and when sending coins.</source>
        <translation>Wählen Sie die Einheit, in der Beträge in der Oberfläche und beim Überweisen angezeigt werden.</translation>
    </message>
    <message>
        <source>Whether to show Solvenar addresses in the transaction list or not.</source>
        <translation>Legt fest, ob Solvenar-Adressen in der Transaktionsliste angezeigt werden.</translation>
    </message>
    <message>
        <source>&amp;Display addresses in transaction list</source>
        <translation>A&amp;dressen in der Transaktionsliste anzeigen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Übernehmen</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>This setting will take effect after restarting Solvenar.</source>
        <translation>Diese Einstellung wird nach einem Neustart von Solvenar wirksam.</translation>
    </message>
    <message>
        <source>The supplied proxy address is invalid.</source>
        <translation>Die angegebene Proxy-Adresse ist ungültig.</translation>
    </message>
</context>
<context>
    <name>OverviewPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation>Wallet</translation>
    </message>
    <message>
        <source>The displayed information may be out of date. Your wallet automatically synchronizes with the Solvenar network after a connection is established, but this process has not completed yet.</source>
        <translation>Die angezeigten Informationen sind möglicherweise nicht aktuell. Ihre Wallet gleicht sich nach dem Verbindungsaufbau automatisch mit dem Solvenar-Netzwerk ab, dieser Vorgang ist aber noch nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Kontostand:</translation>
    </message>
    <message>
        <source>Your current balance</source>
        <translation>Ihr aktueller Kontostand</translation>
    </message>
    <message>
        <source>Unconfirmed:</source>
        <translation>Unbestätigt:</translation>
    </message>
    <message>
        <source>Total of transactions that have yet to be confirmed, and do not yet count toward the current balance</source>
        <translation>Summe der Transaktionen, die noch bestätigt werden müssen und noch nicht zum aktuellen Kontostand zählen</translation>
    </message>
    <message>
        <source>Immature:</source>
        <translation>Unreif:</translation>
    </message>
    <message>
        <source>Mined balance that has not yet matured</source>
        <translation>Geschürftes Guthaben, das noch nicht gereift ist</translation>
    </message>
    <message>
        <source>Number of transactions:</source>
        <translation>Anzahl der Transaktionen:</translation>
    </message>
    <message>
        <source>Total number of transactions in wallet</source>
        <translation>Gesamtzahl der Transaktionen in der Wallet</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>&lt;b&gt;Recent transactions&lt;/b&gt;</source>
        <translation>&lt;b&gt;Letzte Transaktionen&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Out of sync</source>
        <translation>Nicht abgeglichen</translation>
    </message>
</context>
<context>
    <name>QRCodeDialog</name>
    <message>
        <source>QR Code Dialog</source>
        <translation>QR-Code</translation>
    </message>
    <message>
        <source>Request Payment</source>
        <translation>Zahlung anfordern</translation>
    </message>
    <message>
        <source>Amount:</source>
        <translation>Betrag:</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>Bezeichnung:</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>Nachricht:</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <source>The entered amount is invalid, please check.</source>
        <translation>Der eingegebene Betrag ist ungültig, bitte prüfen Sie ihn.</translation>
    </message>
    <message>
        <source>Resulting URI too long, try to reduce the text for label / message.</source>
        <translation>Die entstehende URI ist zu lang, bitte kürzen Sie den Text der Bezeichnung oder der Nachricht.</translation>
    </message>
    <message>
        <source>Error encoding URI into QR Code.</source>
        <translation>Fehler beim Umwandeln der URI in einen QR-Code.</translation>
    </message>
    <message>
        <source>Save QR Code</source>
        <translation>QR-Code speichern</translation>
    </message>
    <message>
        <source>PNG Images (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>The QR code could not be saved to %1.</source>
        <translation>Der QR-Code konnte nicht unter %1 gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>RPCConsole</name>
    <message>
        <source>Solvenar - Debug window</source>
        <translation>Solvenar - Debugfenster</translation>
    </message>
    <message>
        <source>&amp;Information</source>
        <translation>&amp;Informationen</translation>
    </message>
    <message>
        <source>Talvern Core</source>
        <translation>Talvern Core</translation>
    </message>
    <message>
        <source>Client name</source>
        <translation>Name des Clients</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Client version</source>
        <translation>Version des Clients</translation>
    </message>
    <message>
        <source>Using OpenSSL version</source>
        <translation>Verwendete OpenSSL-Version</translation>
    </message>
    <message>
        <source>Build date</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>Startup time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Number of connections</source>
        <translation>Anzahl der Verbindungen</translation>
    </message>
    <message>
        <source>On testnet</source>
        <translation>Im Testnetz</translation>
    </message>
    <message>
        <source>Block chain</source>
        <translation>Blockkette</translation>
    </message>
    <message>
        <source>Current number of blocks</source>
        <translation>Aktuelle Anzahl der Blöcke</translation>
    </message>
    <message>
        <source>Estimated total blocks</source>
        <translation>Geschätzte Gesamtzahl der Blöcke</translation>
    </message>
    <message>
        <source>Last block time</source>
        <translation>Zeit des letzten Blocks</translation>
    </message>
    <message>
        <source>Debug logfile</source>
        <translation>Debug-Protokolldatei</translation>
    </message>
    <message>
        <source>Open the Solvenar debug logfile from the current data directory. This can take a few seconds for large logfiles.</source>
        <translation>Die Debug-Protokolldatei von Solvenar im aktuellen Datenverzeichnis öffnen. Bei großen Protokolldateien kann das einige Sekunden dauern.</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>Command-line options</source>
        <translation>Kommandozeilenoptionen</translation>
    </message>
    <message>
        <source>Show the Solvenar-Qt help message to get a list with possible Solvenar command-line options.</source>
        <translation>Die Hilfe von Solvenar-Qt mit einer Liste der möglichen Kommandozeilenoptionen von Solvenar anzeigen.</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>&amp;Console</source>
        <translation>&amp;Konsole</translation>
    </message>
    <message>
        <source>Clear console</source>
        <translation>Konsole leeren</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Welcome to the Solvenar RPC console.</source>
        <translation>Willkommen in der RPC-Konsole von Solvenar.</translation>
    </message>
    <message>
        <source>Use up and down arrows to navigate history, and &lt;b&gt;Ctrl-L&lt;/b&gt; to clear screen.</source>
        <translation>Mit den Pfeiltasten nach oben und unten blättern Sie im Verlauf, mit &lt;b&gt;Strg-L&lt;/b&gt; leeren Sie die Anzeige.</translation>
    </message>
    <message>
        <source>Type &lt;b&gt;help&lt;/b&gt; for an overview of available commands.</source>
        <translation>Geben Sie &lt;b&gt;help&lt;/b&gt; ein, um eine Übersicht der verfügbaren Befehle zu erhalten.</translation>
    </message>
</context>
<context>
    <name>SendCoinsDialog</name>
    <message>
        <source>Send Coins</source>
        <translation>Überweisen</translation>
    </message>
    <message>
        <source>Send to multiple recipients at once</source>
        <translation>An mehrere Empfänger auf einmal überweisen</translation>
    </message>
    <message>
        <source>&amp;Add Recipient</source>
        <translation>Empfänger &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Remove all transaction fields</source>
        <translation>Alle Transaktionsfelder entfernen</translation>
    </message>
    <message>
        <source>Clear &amp;All</source>
        <translation>&amp;Alles leeren</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Kontostand:</translation>
    </message>
    <message>
        <source>123.456 KOLT</source>
        <translation>123.456 KOLT</translation>
    </message>
    <message>
        <source>Confirm the send action</source>
        <translation>Die Überweisung bestätigen</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>Ü&amp;berweisen</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt; to %2 (%3)</source>
        <translation>&lt;b&gt;%1&lt;/b&gt; an %2 (%3)</translation>
    </message>
    <message>
        <source>Confirm send coins</source>
        <translation>Überweisung bestätigen</translation>
    </message>
    <message>
        <source>Are you sure you want to send %1?</source>
        <translation>Sind Sie sicher, dass Sie %1 überweisen möchten?</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>The recepient address is not valid, please recheck.</source>
        <translation>Die Empfängeradresse ist ungültig, bitte prüfen Sie sie.</translation>
    </message>
    <message>
        <source>The amount to pay must be larger than 0.</source>
        <translation>Der zu zahlende Betrag muss größer als 0 sein.</translation>
    </message>
    <message>
        <source>The amount exceeds your balance.</source>
        <translation>Der Betrag übersteigt Ihren Kontostand.</translation>
    </message>
    <message>
        <source>The total exceeds your balance when the %1 transaction fee is included.</source>
        <translation>Zusammen mit der Transaktionsgebühr von %1 übersteigt die Summe Ihren Kontostand.</translation>
    </message>
    <message>
        <source>Duplicate address found, can only send to each address once per send operation.</source>
        <translation>Doppelte Adresse gefunden: An jede Adresse kann pro Überweisung nur einmal gezahlt werden.</translation>
    </message>
    <message>
        <source>Error: Transaction creation failed.</source>
        <translation>Fehler: Die Transaktion konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Error: The transaction was rejected. This might happen if some of the coins in your wallet were already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as spent here.</source>
        <translation>Fehler: Die Transaktion wurde abgelehnt. Das kann passieren, wenn einige Münzen Ihrer Wallet bereits ausgegeben wurden, etwa wenn Sie eine Kopie von wallet.dat verwendet haben und die Münzen in der Kopie ausgegeben, hier aber nicht als ausgegeben vermerkt wurden.</translation>
    </message>
</context>
<context>
    <name>SendCoinsEntry</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Pay &amp;To:</source>
        <translation>&amp;Empfänger:</translation>
    </message>
    <message>
        <source>The address to send the payment to  (e.g. mpXwg4jMtRhuSpVq4xS3HFHmCmWp9NyGKt)</source>
        <translation>Die Adresse, an die die Zahlung geht (z. B. mpXwg4jMtRhuSpVq4xS3HFHmCmWp9NyGKt)</translation>
    </message>
    <message>
        <source>Choose address from address book</source>
        <translation>Adresse aus dem Adressbuch wählen</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+A</translation>
    </message>
    <message>
        <source>Paste address from clipboard</source>
        <translation>Adresse aus der Zwischenablage einfügen</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Remove this recipient</source>
        <translation>Diesen Empfänger entfernen</translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation>&amp;Bezeichnung:</translation>
    </message>
    <message>
        <source>Enter a label for this address to add it to your address book</source>
        <translation>Geben Sie eine Bezeichnung für diese Adresse ein, um sie in Ihr Adressbuch aufzunehmen</translation>
    </message>
    <message>
        <source>A&amp;mount:</source>
        <translation>Bet&amp;rag:</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (starts with D)</source>
        <translation>Solvenar-Adresse eingeben (beginnt mit D)</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (starts with n)</source>
        <translation>Solvenar-Adresse eingeben (beginnt mit n)</translation>
    </message>
</context>
<context>
    <name>SignVerifyMessageDialog</name>
    <message>
        <source>Signatures - Sign / Verify a Message</source>
        <translation>Signaturen - Nachricht signieren / verifizieren</translation>
    </message>
    <message>
        <source>&amp;Sign Message</source>
        <translation>Nachricht &amp;signieren</translation>
    </message>
    <message>
        <source>You can sign messages with your addresses to prove you own them. Be careful not to sign anything vague, as phishing attacks may try to trick you into signing your identity over to them. Only sign fully-detailed statements you agree to.</source>
        <translation>Sie können Nachrichten mit Ihren Adressen signieren, um zu beweisen, dass diese Ihnen gehören. Signieren Sie nichts Vages: Phishing-Angriffe könnten versuchen, Sie dazu zu bringen, Ihre Identität per Signatur an die Angreifer abzutreten. Signieren Sie nur vollständig ausformulierte Erklärungen, denen Sie zustimmen.</translation>
    </message>
    <message>
        <source>Choose an address from the address book</source>
        <translation>Eine Adresse aus dem Adressbuch wählen</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+A</translation>
    </message>
    <message>
        <source>Paste address from clipboard</source>
        <translation>Adresse aus der Zwischenablage einfügen</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Enter the message you want to sign here</source>
        <translation>Geben Sie hier die Nachricht ein, die Sie signieren möchten</translation>
    </message>
    <message>
        <source>Click &quot;Sign Message&quot; to generate signature</source>
        <translation>Klicken Sie auf „Nachricht signieren“, um die Signatur zu erzeugen</translation>
    </message>
    <message>
        <source>Copy the current signature to the system clipboard</source>
        <translation>Die aktuelle Signatur in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Sign the message to prove you own this Talvern address</source>
        <translation>Die Nachricht signieren, um zu beweisen, dass Ihnen diese Talvern-Adresse gehört</translation>
    </message>
    <message>
        <source>Reset all sign message fields</source>
        <translation>Alle Felder zum Signieren zurücksetzen</translation>
    </message>
    <message>
        <source>Clear &amp;All</source>
        <translation>&amp;Alles leeren</translation>
    </message>
    <message>
        <source>&amp;Verify Message</source>
        <translation>Nachricht &amp;verifizieren</translation>
    </message>
    <message>
        <source>Enter the signing address, message (ensure you copy line breaks, spaces, tabs, etc. exactly) and signature below to verify the message. Be careful not to read more into the signature than what is in the signed message itself, to avoid being tricked by a man-in-the-middle attack.</source>
        <translation>Geben Sie unten die signierende Adresse, die Nachricht (übernehmen Sie Zeilenumbrüche, Leerzeichen, Tabulatoren usw. genau) und die Signatur ein, um die Nachricht zu verifizieren. Lesen Sie nicht mehr in die Signatur hinein, als in der signierten Nachricht selbst steht, damit Sie nicht durch einen Man-in-the-Middle-Angriff getäuscht werden.</translation>
    </message>
    <message>
        <source>Verify the message to ensure it was signed with the specified Talvern address</source>
        <translation>Die Nachricht verifizieren, um sicherzustellen, dass sie mit der angegebenen Talvern-Adresse signiert wurde</translation>
    </message>
    <message>
        <source>Reset all verify message fields</source>
        <translation>Alle Felder zum Verifizieren zurücksetzen</translation>
    </message>
    <message>
        <source>Please check the address and try again.</source>
        <translation>Bitte prüfen Sie die Adresse und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The entered address is invalid.</source>
        <translation>Die eingegebene Adresse ist ungültig.</translation>
    </message>
    <message>
        <source>The entered address does not refer to a key.</source>
        <translation>Die eingegebene Adresse verweist auf keinen Schlüssel.</translation>
    </message>
    <message>
        <source>The address to sign the message with</source>
        <translation>Die Adresse, mit der die Nachricht signiert wird</translation>
    </message>
    <message>
        <source>(e.g. %1)</source>
        <translation>(z. B. %1)</translation>
    </message>
    <message>
        <source>The address the message was signed with</source>
        <translation>Die Adresse, mit der die Nachricht signiert wurde</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (e.g. %1)</source>
        <translation>Solvenar-Adresse eingeben (z. B. %1)</translation>
    </message>
    <message>
        <source>Enter Solvenar signature</source>
        <translation>Solvenar-Signatur eingeben</translation>
    </message>
    <message>
        <source>Wallet unlock was canceled.</source>
        <translation>Das Entsperren der Wallet wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Private key for the entered address is not available.</source>
        <translation>Der private Schlüssel der eingegebenen Adresse ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Message signing failed.</source>
        <translation>Das Signieren der Nachricht ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Message signed.</source>
        <translation>Nachricht signiert.</translation>
    </message>
    <message>
        <source>The signature could not be decoded.</source>
        <translation>Die Signatur konnte nicht dekodiert werden.</translation>
    </message>
    <message>
        <source>Please check the signature and try again.</source>
        <translation>Bitte prüfen Sie die Signatur und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The signature did not match the message digest.</source>
        <translation>Die Signatur passt nicht zum Hashwert der Nachricht.</translation>
    </message>
    <message>
        <source>Message verification failed.</source>
        <translation>Die Verifizierung der Nachricht ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Message verified.</source>
        <translation>Nachricht verifiziert.</translation>
    </message>
</context>
<context>
    <name>TalvernGUI</name>
    <message>
        <source>A fatal error occured. Solvenar can no longer continue safely and will quit.</source>
        <translation>Ein schwerer Fehler ist aufgetreten. Solvenar kann nicht mehr sicher weiterarbeiten und wird beendet.</translation>
    </message>
    <message>
        <source>Solvenar</source>
        <translation>Solvenar</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation>Wallet</translation>
    </message>
    <message>
        <source>&amp;Tolemar</source>
        <translation>&amp;Übersicht</translation>
    </message>
    <message>
        <source>Show general overview of wallet</source>
        <translation>Allgemeine Übersicht der Wallet anzeigen</translation>
    </message>
    <message>
        <source>&amp;Mining</source>
        <translation>&amp;Schürfen</translation>
    </message>
    <message>
        <source>Mining config</source>
        <translation>Einstellungen zum Schürfen</translation>
    </message>
    <message>
        <source>&amp;Transactions</source>
        <translation>&amp;Transaktionen</translation>
    </message>
    <message>
        <source>Browse transaction history</source>
        <translation>Den Transaktionsverlauf durchsehen</translation>
    </message>
    <message>
        <source>&amp;Kolt Book</source>
        <translation>&amp;Adressbuch</translation>
    </message>
    <message>
        <source>Edit the list of stored addresses and labels</source>
        <translation>Die Liste der gespeicherten Adressen und Bezeichnungen bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Your Addresses</source>
        <translation>&amp;Ihre Adressen</translation>
    </message>
    <message>
        <source>Show the list of addresses for receiving payments</source>
        <translation>Die Liste der Adressen zum Empfangen von Zahlungen anzeigen</translation>
    </message>
    <message>
        <source>&amp;Send KOLT</source>
        <translation>KOLT &amp;überweisen</translation>
    </message>
    <message>
        <source>Send coins to a Solvenar address</source>
        <translation>Münzen an eine Solvenar-Adresse überweisen</translation>
    </message>
    <message>
        <source>Sign &amp;message...</source>
        <translation>Nachricht &amp;signieren...</translation>
    </message>
    <message>
        <source>Sign a message to prove you own a Talvern address</source>
        <translation>Eine Nachricht signieren, um zu beweisen, dass Ihnen eine Talvern-Adresse gehört</translation>
    </message>
    <message>
        <source>&amp;Verify message...</source>
        <translation>Nachricht &amp;verifizieren...</translation>
    </message>
    <message>
        <source>Verify a message to ensure it was signed with a specified Solvenar address</source>
        <translation>Eine Nachricht verifizieren, um sicherzustellen, dass sie mit einer bestimmten Solvenar-Adresse signiert wurde</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation>Die Anwendung beenden</translation>
    </message>
    <message>
        <source>&amp;About Solvenar</source>
        <translation>&amp;Über Solvenar</translation>
    </message>
    <message>
        <source>Show information about Solvenar</source>
        <translation>Informationen über Solvenar anzeigen</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>Über &amp;Qt</translation>
    </message>
    <message>
        <source>Show information about Qt</source>
        <translation>Informationen über Qt anzeigen</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>Modify configuration options for Solvenar</source>
        <translation>Die Einstellungen von Solvenar ändern</translation>
    </message>
    <message>
        <source>Show/Hide &amp;Solvenar</source>
        <translation>Solvenar &amp;anzeigen/verbergen</translation>
    </message>
    <message>
        <source>Show or hide the Solvenar window</source>
        <translation>Das Fenster von Solvenar anzeigen oder verbergen</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>Export the data in the current tab to a file</source>
        <translation>Die Daten der aktuellen Registerkarte in eine Datei exportieren</translation>
    </message>
    <message>
        <source>&amp;Encrypt Wallet...</source>
        <translation>Wallet &amp;verschlüsseln...</translation>
    </message>
    <message>
        <source>Encrypt or decrypt wallet</source>
        <translation>Die Wallet verschlüsseln oder entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Backup Wallet...</source>
        <translation>Wallet &amp;sichern...</translation>
    </message>
    <message>
        <source>Backup wallet to another location</source>
        <translation>Eine Sicherungskopie der Wallet an einem anderen Ort anlegen</translation>
    </message>
    <message>
        <source>&amp;Change Passphrase...</source>
        <translation>Passphrase &amp;ändern...</translation>
    </message>
    <message>
        <source>Change the passphrase used for wallet encryption</source>
        <translation>Die Passphrase der Wallet-Verschlüsselung ändern</translation>
    </message>
    <message>
        <source>&amp;Debug window</source>
        <translation>&amp;Debugfenster</translation>
    </message>
    <message>
        <source>Open debugging and diagnostic console</source>
        <translation>Die Konsole für Fehlersuche und Diagnose öffnen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Tabs toolbar</source>
        <translation>Werkzeugleiste der Registerkarten</translation>
    </message>
    <message>
        <source>Actions toolbar</source>
        <translation>Werkzeugleiste der Aktionen</translation>
    </message>
    <message>
        <source>Solvenar client</source>
        <translation>Solvenar-Client</translation>
    </message>
    <message>
        <source>[testnet]</source>
        <translation>[Testnetz]</translation>
    </message>
    <message>
        <source>URI handling</source>
        <translation>URI-Verarbeitung</translation>
    </message>
    <message>
        <source>URI can not be parsed! This can be caused by an invalid Solvenar address or malformed URI parameters.</source>
        <translation>Die URI kann nicht verarbeitet werden! Das kann an einer ungültigen Solvenar-Adresse oder fehlerhaften URI-Parametern liegen.</translation>
    </message>
    <message>
        <source>This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the nodes that process your transaction and helps to support the network.  Do you want to pay the fee?</source>
        <translation>Diese Transaktion überschreitet die Größengrenze.  Sie können sie trotzdem gegen eine Gebühr von %1 senden, die an die Knoten geht, die Ihre Transaktion bearbeiten, und so das Netzwerk unterstützt.  Möchten Sie die Gebühr bezahlen?</translation>
    </message>
    <message>
        <source>Confirm transaction fee</source>
        <translation>Transaktionsgebühr bestätigen</translation>
    </message>
    <message>
        <source>Sent transaction</source>
        <translation>Gesendete Transaktion</translation>
    </message>
    <message>
        <source>Incoming transaction</source>
        <translation>Eingehende Transaktion</translation>
    </message>
    <message>
        <source>Date: %1
Amount: %2
Type: %3
Address: %4
</source>
        <translation>Datum: %1
Betrag: %2
Typ: %3
Adresse: %4
</translation>
    </message>
    <message>
        <source>Backup Wallet</source>
        <translation>Wallet sichern</translation>
    </message>
    <message>
        <source>Wallet Data (*.dat)</source>
        <translation>Wallet-Daten (*.dat)</translation>
    </message>
    <message>
        <source>Backup Failed</source>
        <translation>Sicherung fehlgeschlagen</translation>
    </message>
    <message>
        <source>There was an error trying to save the wallet data to the new location.</source>
        <translation>Beim Speichern der Wallet-Daten am neuen Ort ist ein Fehler aufgetreten.</translation>
    </message>
    <message numerus="yes">
        <source>%n active connection(s) to Solvenar network</source>
        <translation>
            <numerusform>%n aktive Verbindung zum Solvenar-Netzwerk</numerusform>
            <numerusform>%n aktive Verbindungen zum Solvenar-Netzwerk</numerusform>
        </translation>
    </message>
    <message>
        <source>Mine Solvenars at %1 hashes per second</source>
        <translation>Schürft Solvenars mit %1 Hashes pro Sekunde</translation>
    </message>
    <message>
        <source>Not mining Solvenars</source>
        <translation>Schürft keine Solvenars</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;unlocked&lt;/b&gt;</source>
        <translation>Die Wallet ist &lt;b&gt;verschlüsselt&lt;/b&gt; und zurzeit &lt;b&gt;entsperrt&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;locked&lt;/b&gt;</source>
        <translation>Die Wallet ist &lt;b&gt;verschlüsselt&lt;/b&gt; und zurzeit &lt;b&gt;gesperrt&lt;/b&gt;</translation>
    </message>
    <message numerus="yes">
        <source>%n second(s) ago</source>
        <translation>
            <numerusform>vor %n Sekunde</numerusform>
            <numerusform>vor %n Sekunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>vor %n Minute</numerusform>
            <numerusform>vor %n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>vor %n Stunde</numerusform>
            <numerusform>vor %n Stunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>vor %n Tag</numerusform>
            <numerusform>vor %n Tagen</numerusform>
        </translation>
    </message>
    <message>
        <source>Synchronizing with network...</source>
        <translation>Abgleich mit dem Netzwerk...</translation>
    </message>
    <message numerus="yes">
        <source>~%n block(s) remaining</source>
        <translation>
            <numerusform>noch ~%n Block</numerusform>
            <numerusform>noch ~%n Blöcke</numerusform>
        </translation>
    </message>
    <message>
        <source>Downloaded %1 of %2 blocks of transaction history (%3% done).</source>
        <translation>%1 von %2 Blöcken des Transaktionsverlaufs heruntergeladen (%3% erledigt).</translation>
    </message>
    <message>
        <source>Downloaded %1 blocks of transaction history.</source>
        <translation>%1 Blöcke des Transaktionsverlaufs heruntergeladen.</translation>
    </message>
    <message>
        <source>Difficulty %1.</source>
        <translation>Schwierigkeit %1.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Catching up...</source>
        <translation>Holt auf...</translation>
    </message>
    <message>
        <source>Last received block was generated %1.</source>
        <translation>Der zuletzt empfangene Block wurde %1 erzeugt.</translation>
    </message>
</context>
<context>
    <name>TransactionDesc</name>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Offen für %n Block</numerusform>
            <numerusform>Offen für %n Blöcke</numerusform>
        </translation>
    </message>
    <message>
        <source>Open until %1</source>
        <translation>Offen bis %1</translation>
    </message>
    <message>
        <source>%1/offline</source>
        <translation>%1/offline</translation>
    </message>
    <message>
        <source>%1/unconfirmed</source>
        <translation>%1/unbestätigt</translation>
    </message>
    <message>
        <source>%1 confirmations</source>
        <translation>%1 Bestätigungen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>, has not been successfully broadcast yet</source>
        <translation>, wurde noch nicht erfolgreich übertragen</translation>
    </message>
    <message numerus="yes">
        <source>, broadcast through %n node(s)</source>
        <translation>
            <numerusform>, über %n Knoten übertragen</numerusform>
            <numerusform>, über %n Knoten übertragen</numerusform>
        </translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Generated</source>
        <translation>Erzeugt</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>To</source>
        <translation>An</translation>
    </message>
    <message>
        <source>own address</source>
        <translation>eigene Adresse</translation>
    </message>
    <message>
        <source>label</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Debit</source>
        <translation>Belastung</translation>
    </message>
    <message>
        <source>Credit</source>
        <translation>Gutschrift</translation>
    </message>
    <message numerus="yes">
        <source>matures in %n more block(s)</source>
        <translation>
            <numerusform>reift in %n weiteren Block</numerusform>
            <numerusform>reift in %n weiteren Blöcken</numerusform>
        </translation>
    </message>
    <message>
        <source>not accepted</source>
        <translation>nicht angenommen</translation>
    </message>
    <message>
        <source>Transaction fee</source>
        <translation>Transaktionsgebühr</translation>
    </message>
    <message>
        <source>Net amount</source>
        <translation>Nettobetrag</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>Transaction ID</source>
        <translation>Transaktions-ID</translation>
    </message>
    <message>
        <source>Generated coins must mature 90 blocks before they can be spent. When you generated this block, it was broadcast to the network to be added to the block chain. If it fails to get into the chain, its state will change to &quot;not accepted&quot; and it won&apos;t be spendable. This may occasionally happen if another node generates a block within a few seconds of yours.</source>
        <translation>Erzeugte Münzen müssen 90 Blöcke lang reifen, bevor sie ausgegeben werden können. Als Sie diesen Block erzeugt haben, wurde er an das Netzwerk übertragen, damit er der Blockkette hinzugefügt wird. Gelangt er nicht in die Kette, ändert sich sein Status in „nicht angenommen“ und er kann nicht ausgegeben werden. Das kann gelegentlich vorkommen, wenn ein anderer Knoten wenige Sekunden nach Ihnen einen Block erzeugt.</translation>
    </message>
    <message>
        <source>Debug information</source>
        <translation>Debug-Informationen</translation>
    </message>
    <message>
        <source>Transaction</source>
        <translation>Transaktion</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Eingaben</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Betrag</translation>
    </message>
    <message>
        <source>true</source>
        <translation>wahr</translation>
    </message>
    <message>
        <source>false</source>
        <translation>falsch</translation>
    </message>
</context>
<context>
    <name>TransactionDescDialog</name>
    <message>
        <source>Transaction details</source>
        <translation>Transaktionsdetails</translation>
    </message>
    <message>
        <source>This pane shows a detailed description of the transaction</source>
        <translation>Dieser Bereich zeigt eine ausführliche Beschreibung der Transaktion</translation>
    </message>
</context>
<context>
    <name>TransactionTableModel</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Betrag</translation>
    </message>
    <message>
        <source>Open until %1</source>
        <translation>Offen bis %1</translation>
    </message>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Offen für %n Block</numerusform>
            <numerusform>Offen für %n Blöcke</numerusform>
        </translation>
    </message>
    <message>
        <source>Offline (%1 confirmations)</source>
        <translation>Offline (%1 Bestätigungen)</translation>
    </message>
    <message>
        <source>Unconfirmed (%1 of %2 confirmations)</source>
        <translation>Unbestätigt (%1 von %2 Bestätigungen)</translation>
    </message>
    <message>
        <source>Confirmed (%1 confirmations)</source>
        <translation>Bestätigt (%1 Bestätigungen)</translation>
    </message>
    <message>
        <source>This block was not received by any other nodes and will probably not be accepted!</source>
        <translation>Dieser Block wurde von keinem anderen Knoten empfangen und wird wahrscheinlich nicht angenommen!</translation>
    </message>
    <message>
        <source>Generated but not accepted</source>
        <translation>Erzeugt, aber nicht angenommen</translation>
    </message>
    <message numerus="yes">
        <source>Mined balance will be available when it matures in %n more block(s)</source>
        <translation>
            <numerusform>Das geschürfte Guthaben wird verfügbar, sobald es in %n weiteren Block gereift ist</numerusform>
            <numerusform>Das geschürfte Guthaben wird verfügbar, sobald es in %n weiteren Blöcken gereift ist</numerusform>
        </translation>
    </message>
    <message>
        <source>Received with</source>
        <translation>Empfangen über</translation>
    </message>
    <message>
        <source>Received from</source>
        <translation>Empfangen von</translation>
    </message>
    <message>
        <source>Sent to</source>
        <translation>Überwiesen an</translation>
    </message>
    <message>
        <source>Payment to yourself</source>
        <translation>Zahlung an Sie selbst</translation>
    </message>
    <message>
        <source>Mined</source>
        <translation>Geschürft</translation>
    </message>
    <message>
        <source>(n/a)</source>
        <translation>(k. A.)</translation>
    </message>
    <message>
        <source>Transaction status. Hover over this field to show number of confirmations.</source>
        <translation>Transaktionsstatus. Zeigen Sie mit der Maus auf dieses Feld, um die Anzahl der Bestätigungen zu sehen.</translation>
    </message>
    <message>
        <source>Date and time that the transaction was received.</source>
        <translation>Datum und Uhrzeit des Empfangs der Transaktion.</translation>
    </message>
    <message>
        <source>Type of transaction.</source>
        <translation>Art der Transaktion.</translation>
    </message>
    <message>
        <source>Destination address of transaction.</source>
        <translation>Zieladresse der Transaktion.</translation>
    </message>
    <message>
        <source>Amount removed from or added to balance.</source>
        <translation>Vom Kontostand abgezogener oder ihm gutgeschriebener Betrag.</translation>
    </message>
</context>
<context>
    <name>TransactionView</name>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Diesen Monat</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Letzten Monat</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Dieses Jahr</translation>
    </message>
    <message>
        <source>Range...</source>
        <translation>Zeitraum...</translation>
    </message>
    <message>
        <source>Received with</source>
        <translation>Empfangen über</translation>
    </message>
    <message>
        <source>Sent to</source>
        <translation>Überwiesen an</translation>
    </message>
    <message>
        <source>To yourself</source>
        <translation>An Sie selbst</translation>
    </message>
    <message>
        <source>Mined</source>
        <translation>Geschürft</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
    <message>
        <source>Enter address or label to search</source>
        <translation>Adresse oder Bezeichnung zum Suchen eingeben</translation>
    </message>
    <message>
        <source>Min amount</source>
        <translation>Mindestbetrag</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Adresse kopieren</translation>
    </message>
    <message>
        <source>Copy label</source>
        <translation>Bezeichnung kopieren</translation>
    </message>
    <message>
        <source>Copy amount</source>
        <translation>Betrag kopieren</translation>
    </message>
    <message>
        <source>Edit label</source>
        <translation>Bezeichnung bearbeiten</translation>
    </message>
    <message>
        <source>Show transaction details</source>
        <translation>Transaktionsdetails anzeigen</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Zeitraum:</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>Export Transaction Data</source>
        <translation>Transaktionen exportieren</translation>
    </message>
    <message>
        <source>Comma separated file (*.csv)</source>
        <translation>Kommagetrennte Datei (*.csv)</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Betrag</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Error exporting</source>
        <translation>Fehler beim Exportieren</translation>
    </message>
    <message>
        <source>Could not write to file %1.</source>
        <translation>Die Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>WalletModel</name>
    <message>
        <source>Sending...</source>
        <translation>Wird überwiesen...</translation>
    </message>
</context>
<context>
    <name>talvern-core</name>
    <message>
        <source>Warning: Disk space is low</source>
        <translation>Warnung: Der Speicherplatz auf dem Datenträger wird knapp</translation>
    </message>
    <message>
        <source>Loading block index...</source>
        <translation>Blockindex wird geladen...</translation>
    </message>
    <message>
        <source>Error loading blkindex.dat</source>
        <translation>Fehler beim Laden von blkindex.dat</translation>
    </message>
    <message>
        <source>Specify configuration file (default: solvenar.conf)</source>
        <translation>Konfigurationsdatei festlegen (Standard: solvenar.conf)</translation>
    </message>
    <message>
        <source>Specify pid file (default: solvenard.pid)</source>
        <translation>PID-Datei festlegen (Standard: solvenard.pid)</translation>
    </message>
    <message>
        <source>Generate coins</source>
        <translation>Münzen erzeugen</translation>
    </message>
    <message>
        <source>Don&apos;t generate coins</source>
        <translation>Keine Münzen erzeugen</translation>
    </message>
    <message>
        <source>Specify data directory</source>
        <translation>Datenverzeichnis festlegen</translation>
    </message>
    <message>
        <source>Set database cache size in megabytes (default: 25)</source>
        <translation>Größe des Datenbank-Caches in Megabyte festlegen (Standard: 25)</translation>
    </message>
    <message>
        <source>Set database disk log size in megabytes (default: 100)</source>
        <translation>Größe des Datenbankprotokolls auf der Festplatte in Megabyte festlegen (Standard: 100)</translation>
    </message>
    <message>
        <source>Specify connection timeout (in milliseconds)</source>
        <translation>Zeitlimit für Verbindungen festlegen (in Millisekunden)</translation>
    </message>
    <message>
        <source>Connect through socks proxy</source>
        <translation>Über einen SOCKS-Proxy verbinden</translation>
    </message>
    <message>
        <source>Select the version of socks proxy to use (4-5, default: 5)</source>
        <translation>Version des SOCKS-Proxys wählen (4-5, Standard: 5)</translation>
    </message>
    <message>
        <source>Use proxy to reach tor hidden services (default: same as -proxy)</source>
        <translation>Proxy für versteckte Tor-Dienste verwenden (Standard: wie -proxy)</translation>
    </message>
    <message>
        <source>Allow DNS lookups for -addnode, -seednode and -connect</source>
        <translation>Namensauflösung (DNS) für -addnode, -seednode und -connect erlauben</translation>
    </message>
    <message>
        <source>Listen for connections on &lt;port&gt; (default: 33112 or testnet: 32112)</source>
        <translation>Auf Verbindungen an &lt;port&gt; warten (Standard: 33112, Testnetz: 32112)</translation>
    </message>
    <message>
        <source>Maintain at most &lt;n&gt; connections to peers (default: 125)</source>
        <translation>Höchstens &lt;n&gt; Verbindungen zu Gegenstellen halten (Standard: 125)</translation>
    </message>
    <message>
        <source>Add a node to connect to and attempt to keep the connection open</source>
        <translation>Einen Knoten hinzufügen, mit dem verbunden und die Verbindung offen gehalten werden soll</translation>
    </message>
    <message>
        <source>Connect only to the specified node(s)</source>
        <translation>Nur mit den angegebenen Knoten verbinden</translation>
    </message>
    <message>
        <source>Connect to a node to retrieve peer addresses, and disconnect</source>
        <translation>Mit einem Knoten verbinden, um Adressen von Gegenstellen abzurufen, und wieder trennen</translation>
    </message>
    <message>
        <source>Specify your own public address</source>
        <translation>Die eigene öffentliche Adresse angeben</translation>
    </message>
    <message>
        <source>Only connect to nodes in network &lt;net&gt; (IPv4, IPv6 or Tor)</source>
        <translation>Nur mit Knoten im Netz &lt;net&gt; verbinden (IPv4, IPv6 oder Tor)</translation>
    </message>
    <message>
        <source>Discover own IP address (default: 1 when listening and no -externalip)</source>
        <translation>Eigene IP-Adresse ermitteln (Standard: 1, wenn auf Verbindungen gewartet wird und -externalip fehlt)</translation>
    </message>
    <message>
        <source>Find peers using internet relay chat (default: 0)</source>
        <translation>Gegenstellen über Internet Relay Chat finden (Standard: 0)</translation>
    </message>
    <message>
        <source>Accept connections from outside (default: 1 if no -proxy or -connect)</source>
        <translation>Verbindungen von außen annehmen (Standard: 1 ohne -proxy oder -connect)</translation>
    </message>
    <message>
        <source>Bind to given address. Use [host]:port notation for IPv6</source>
        <translation>An die angegebene Adresse binden. Für IPv6 die Schreibweise [host]:port verwenden</translation>
    </message>
    <message>
        <source>Find peers using DNS lookup (default: 1 unless -connect)</source>
        <translation>Gegenstellen über DNS finden (Standard: 1, außer mit -connect)</translation>
    </message>
    <message>
        <source>Threshold for disconnecting misbehaving peers (default: 100)</source>
        <translation>Schwelle zum Trennen sich fehlverhaltender Gegenstellen (Standard: 100)</translation>
    </message>
    <message>
        <source>Number of seconds to keep misbehaving peers from reconnecting (default: 86400)</source>
        <translation>Anzahl Sekunden, für die sich fehlverhaltende Gegenstellen nicht wieder verbinden dürfen (Standard: 86400)</translation>
    </message>
    <message>
        <source>Maximum per-connection receive buffer, &lt;n&gt;*1000 bytes (default: 5000)</source>
        <translation>Höchster Empfangspuffer je Verbindung, &lt;n&gt;*1000 Byte (Standard: 5000)</translation>
    </message>
    <message>
        <source>Maximum per-connection send buffer, &lt;n&gt;*1000 bytes (default: 1000)</source>
        <translation>Höchster Sendepuffer je Verbindung, &lt;n&gt;*1000 Byte (Standard: 1000)</translation>
    </message>
    <message>
        <source>Use UPnP to map the listening port (default: 1 when listening)</source>
        <translation>Den Port, an dem auf Verbindungen gewartet wird, über UPnP weiterleiten (Standard: 1, wenn auf Verbindungen gewartet wird)</translation>
    </message>
    <message>
        <source>Detach block and address databases. Increases shutdown time (default: 0)</source>
        <translation>Block- und Adressdatenbanken abkoppeln. Verlängert das Beenden (Standard: 0)</translation>
    </message>
    <message>
        <source>Fee per KB to add to transactions you send</source>
        <translation>Gebühr pro KB, die Ihren gesendeten Transaktionen hinzugefügt wird</translation>
    </message>
    <message>
        <source>When creating transactions, ignore inputs with value less than this (default: 0.0001)</source>
        <translation>Beim Erstellen von Transaktionen Eingaben mit kleinerem Wert als diesem übergehen (Standard: 0.0001)</translation>
    </message>
    <message>
        <source>Accept command line and JSON-RPC commands</source>
        <translation>Befehle über die Kommandozeile und JSON-RPC annehmen</translation>
    </message>
    <message>
        <source>Use the test network</source>
        <translation>Das Testnetz verwenden</translation>
    </message>
    <message>
        <source>Output extra debugging information. Implies all other -debug* options</source>
        <translation>Zusätzliche Debug-Informationen ausgeben. Schließt alle anderen -debug*-Optionen ein</translation>
    </message>
    <message>
        <source>Output extra network debugging information</source>
        <translation>Zusätzliche Debug-Informationen zum Netzwerk ausgeben</translation>
    </message>
    <message>
        <source>Prepend debug output with timestamp</source>
        <translation>Debug-Ausgaben einen Zeitstempel voranstellen</translation>
    </message>
    <message>
        <source>Send trace/debug info to console instead of debug.log file</source>
        <translation>Ablauf- und Debug-Informationen auf die Konsole statt in die Datei debug.log schreiben</translation>
    </message>
    <message>
        <source>Send trace/debug info to debugger</source>
        <translation>Ablauf- und Debug-Informationen an den Debugger senden</translation>
    </message>
    <message>
        <source>Username for JSON-RPC connections</source>
        <translation>Benutzername für JSON-RPC-Verbindungen</translation>
    </message>
    <message>
        <source>Password for JSON-RPC connections</source>
        <translation>Passwort für JSON-RPC-Verbindungen</translation>
    </message>
    <message>
        <source>Listen for JSON-RPC connections on &lt;port&gt; (default: 33111)</source>
        <translation>Auf JSON-RPC-Verbindungen an &lt;port&gt; warten (Standard: 33111)</translation>
    </message>
    <message>
        <source>Allow JSON-RPC connections from specified IP address</source>
        <translation>JSON-RPC-Verbindungen von der angegebenen IP-Adresse erlauben</translation>
    </message>
    <message>
        <source>Send commands to node running on &lt;ip&gt; (default: 127.0.0.1)</source>
        <translation>Befehle an den Knoten unter &lt;ip&gt; senden (Standard: 127.0.0.1)</translation>
    </message>
    <message>
        <source>Execute command when the best block changes (%s in cmd is replaced by block hash)</source>
        <translation>Befehl ausführen, wenn sich der beste Block ändert (%s in cmd wird durch den Hashwert des Blocks ersetzt)</translation>
    </message>
    <message>
        <source>Upgrade wallet to latest format</source>
        <translation>Wallet auf das neueste Format aktualisieren</translation>
    </message>
    <message>
        <source>Set key pool size to &lt;n&gt; (default: 100)</source>
        <translation>Größe des Schlüsselvorrats auf &lt;n&gt; setzen (Standard: 100)</translation>
    </message>
    <message>
        <source>Rescan the block chain for missing wallet transactions</source>
        <translation>Die Blockkette erneut nach fehlenden Transaktionen der Wallet durchsuchen</translation>
    </message>
    <message>
        <source>How many blocks to check at startup (default: 2500, 0 = all)</source>
        <translation>Wie viele Blöcke beim Start geprüft werden (Standard: 2500, 0 = alle)</translation>
    </message>
    <message>
        <source>How thorough the block verification is (0-6, default: 1)</source>
        <translation>Wie gründlich Blöcke geprüft werden (0-6, Standard: 1)</translation>
    </message>
    <message>
        <source>Imports blocks from external blk000?.dat file</source>
        <translation>Blöcke aus einer externen Datei blk000?.dat importieren</translation>
    </message>
    <message>
        <source>This help message</source>
        <translation>Diese Hilfe</translation>
    </message>
    <message>
        <source>Use OpenSSL (https) for JSON-RPC connections</source>
        <translation>OpenSSL (https) für JSON-RPC-Verbindungen verwenden</translation>
    </message>
    <message>
        <source>Server certificate file (default: server.cert)</source>
        <translation>Zertifikatsdatei des Servers (Standard: server.cert)</translation>
    </message>
    <message>
        <source>Server private key (default: server.pem)</source>
        <translation>Privater Schlüssel des Servers (Standard: server.pem)</translation>
    </message>
    <message>
        <source>Acceptable ciphers (default: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</source>
        <translation>Zulässige Verschlüsselungsverfahren (Standard: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>
SSL options: (see the Talvern Wiki for SSL setup instructions)</source>
        <translation>
SSL-Optionen: (Anleitungen zur Einrichtung von SSL im Talvern-Wiki)</translation>
    </message>
    <message>
        <source>Loading addresses...</source>
        <translation>Adressen werden geladen...</translation>
    </message>
    <message>
        <source>Error: could not start node</source>
        <translation>Fehler: Der Knoten konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Cannot obtain a lock on data directory %s.  Solvenar is probably already running.</source>
        <translation>Das Datenverzeichnis %s kann nicht gesperrt werden.  Solvenar läuft wahrscheinlich bereits.</translation>
    </message>
    <message>
        <source>Done loading</source>
        <translation>Laden abgeschlossen</translation>
    </message>
    <message>
        <source>Solvenar</source>
        <translation>Solvenar</translation>
    </message>
    <message>
        <source>Unknown network specified in -onlynet: &apos;%s&apos;</source>
        <translation>Unbekanntes Netz in -onlynet angegeben: „%s“</translation>
    </message>
    <message>
        <source>Invalid -proxy address: &apos;%s&apos;</source>
        <translation>Ungültige Adresse in -proxy: „%s“</translation>
    </message>
    <message>
        <source>Invalid -tor address: &apos;%s&apos;</source>
        <translation>Ungültige Adresse in -tor: „%s“</translation>
    </message>
    <message>
        <source>Cannot resolve -bind address: &apos;%s&apos;</source>
        <translation>Die Adresse in -bind kann nicht aufgelöst werden: „%s“</translation>
    </message>
    <message>
        <source>Failed to listen on any port. Use -listen=0 if you want this.</source>
        <translation>An keinem Port konnte auf Verbindungen gewartet werden. Verwenden Sie -listen=0, wenn Sie das so wollen.</translation>
    </message>
    <message>
        <source>Cannot resolve -externalip address: &apos;%s&apos;</source>
        <translation>Die Adresse in -externalip kann nicht aufgelöst werden: „%s“</translation>
    </message>
    <message>
        <source>Unknown -socks proxy version requested: %i</source>
        <translation>Unbekannte SOCKS-Version in -socks verlangt: %i</translation>
    </message>
    <message>
        <source>Invalid amount for -paytxfee=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Ungültiger Betrag für -paytxfee=&lt;Betrag&gt;: „%s“</translation>
    </message>
    <message>
        <source>Warning: -paytxfee is set very high. This is the transaction fee you will pay if you send a transaction.</source>
        <translation>Warnung: -paytxfee ist sehr hoch eingestellt. Diese Transaktionsgebühr zahlen Sie bei jeder Überweisung.</translation>
    </message>
    <message>
        <source>Invalid amount for -mininput=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Ungültiger Betrag für -mininput=&lt;Betrag&gt;: „%s“</translation>
    </message>
    <message>
        <source>Warning: %d records of wallet.dat failed their check; the wallet may show wrong amounts.</source>
        <translation>Warnung: %d Datensätze von wallet.dat haben ihre Prüfung nicht bestanden; die Wallet zeigt möglicherweise falsche Beträge.</translation>
    </message>
    <message>
        <source>Cannot downgrade wallet</source>
        <translation>Die Wallet kann nicht auf eine ältere Version zurückgestuft werden</translation>
    </message>
    <message>
        <source>Cannot initialize keypool</source>
        <translation>Der Schlüsselvorrat kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot write default address</source>
        <translation>Die Standardadresse kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Rescanning...</source>
        <translation>Erneute Durchsuchung...</translation>
    </message>
    <message>
        <source>Loading wallet...</source>
        <translation>Wallet wird geladen...</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet corrupted</source>
        <translation>Fehler beim Laden von wallet.dat: Die Wallet ist beschädigt</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet requires newer version of Solvenar</source>
        <translation>Fehler beim Laden von wallet.dat: Die Wallet benötigt eine neuere Version von Solvenar</translation>
    </message>
    <message>
        <source>Wallet needed to be rewritten: restart Solvenar to complete</source>
        <translation>Die Wallet musste neu geschrieben werden: Starten Sie Solvenar neu, um den Vorgang abzuschließen</translation>
    </message>
    <message>
        <source>Error loading wallet.dat</source>
        <translation>Fehler beim Laden von wallet.dat</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer. Solvenar is probably already running.</source>
        <translation>Auf diesem Computer kann nicht an %s gebunden werden. Solvenar läuft wahrscheinlich bereits.</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer (bind returned error %d, %s)</source>
        <translation>Auf diesem Computer kann nicht an %s gebunden werden (bind meldete Fehler %d, %s)</translation>
    </message>
    <message>
        <source>Warning: Please check that your computer&apos;s date and time are correct.  If your clock is wrong Solvenar will not work properly.</source>
        <translation>Warnung: Bitte prüfen Sie, ob Datum und Uhrzeit Ihres Computers stimmen.  Geht Ihre Uhr falsch, arbeitet Solvenar nicht richtig.</translation>
    </message>
    <message>
        <source>You must set rpcpassword=&lt;password&gt; in the configuration file:
%s
If the file does not exist, create it with owner-readable-only file permissions.</source>
        <translation>Sie müssen rpcpassword=&lt;Passwort&gt; in der Konfigurationsdatei setzen:
%s
Falls die Datei nicht existiert, legen Sie sie mit Leserechten nur für den Eigentümer an.</translation>
    </message>
    <message>
        <source>To use the %s option</source>
        <translation>Um die Option %s zu verwenden</translation>
    </message>
    <message>
        <source>%s, you must set a rpcpassword in the configuration file:
 %s
It is recommended you use the following random password:
rpcuser=solvenarrpc
rpcpassword=%s
(you do not need to remember this password)
If the file does not exist, create it with owner-readable-only file permissions.
</source>
        <translation>%s, müssen Sie in der Konfigurationsdatei ein rpcpassword setzen:
 %s
Empfohlen wird das folgende zufällige Passwort:
rpcuser=solvenarrpc
rpcpassword=%s
(Sie müssen sich dieses Passwort nicht merken)
Falls die Datei nicht existiert, legen Sie sie mit Leserechten nur für den Eigentümer an.
</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Invalid -rpcport: %s (the port must lie between 1 and 65535)</source>
        <translation>Ungültiger -rpcport: %s (der Port muss zwischen 1 und 65535 liegen)</translation>
    </message>
    <message>
        <source>An error occured while setting up the RPC port %i for listening: %s</source>
        <translation>Beim Einrichten des RPC-Ports %i zum Warten auf Verbindungen ist ein Fehler aufgetreten: %s</translation>
    </message>
    <message>
        <source>Error: Wallet locked, unable to create transaction  </source>
        <translation>Fehler: Die Wallet ist gesperrt, die Transaktion kann nicht erstellt werden  </translation>
    </message>
    <message>
        <source>Error: This transaction requires a transaction fee of at least %s because of its amount, complexity, or use of recently received funds  </source>
        <translation>Fehler: Diese Transaktion erfordert wegen ihres Betrags, ihrer Komplexität oder der Verwendung kürzlich erhaltener Beträge eine Transaktionsgebühr von mindestens %s  </translation>
    </message>
    <message>
        <source>Error: Transaction creation failed  </source>
        <translation>Fehler: Die Transaktion konnte nicht erstellt werden  </translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Wird überwiesen...</translation>
    </message>
    <message>
        <source>Error: The transaction was rejected.  This might happen if some of the coins in your wallet were already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as spent here.</source>
        <translation>Fehler: Die Transaktion wurde abgelehnt.  Das kann passieren, wenn einige Münzen Ihrer Wallet bereits ausgegeben wurden, etwa wenn Sie eine Kopie von wallet.dat verwendet haben und die Münzen in der Kopie ausgegeben, hier aber nicht als ausgegeben vermerkt wurden.</translation>
    </message>
    <message>
        <source>Invalid amount</source>
        <translation>Ungültiger Betrag</translation>
    </message>
    <message>
        <source>Insufficient funds</source>
        <translation>Guthaben reicht nicht aus</translation>
    </message>
    <message>
        <source>Error: The transaction could not be written to the wallet file.</source>
        <translation>Fehler: Die Transaktion konnte nicht in die Wallet-Datei geschrieben werden.</translation>
    </message>
</context>
</TS>
