<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Solvenar</source>
        <translation>À propos de Solvenar</translation>
    </message>
    <message>
        <source>&lt;b&gt;Solvenar&lt;/b&gt; version</source>
        <translation>Version de &lt;b&gt;Solvenar&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Solvenar developers

This is experimental software.

Distributed under the MIT/X11 software license, see the accompanying file COPYING or http://www.opensource.org/licenses/mit-license.php.

This product includes cryptographic software from the OpenSSL Project for use in the OpenSSL Toolkit (https://www.openssl.org/), the Berkeley DB database, the Boost libraries and the Qt toolkit, with thanks to their authors.</source>
        <translation>Copyright © 2026 Les développeurs de Solvenar

Ceci est un logiciel expérimental.

Distribué sous la licence logicielle MIT/X11, voir le fichier COPYING joint ou http://www.opensource.org/licenses/mit-license.php.

Ce produit comprend des logiciels cryptographiques du projet OpenSSL destinés à la boîte à outils OpenSSL (https://www.openssl.org/), la base de données Berkeley DB, les bibliothèques Boost et la boîte à outils Qt ; merci à leurs auteurs.</translation>
    </message>
</context>
<context>
    <name>AddressBookPage</name>
    <message>
        <source>Address Book</source>
        <translation>Carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>These are your Solvenar addresses for receiving payments. You may want to give a different one to each sender so you can keep track of who is paying you.</source>
        <translation>Voici vos adresses Solvenar pour recevoir des paiements. Vous pouvez donner une adresse différente à chaque expéditeur afin de savoir qui vous paie.</translation>
    </message>
    <message>
        <source>Double-click to edit address or label</source>
        <translation>Double-cliquez pour modifier l&apos;adresse ou l&apos;étiquette</translation>
    </message>
    <message>
        <source>Create a new address</source>
        <translation>Créer une nouvelle adresse</translation>
    </message>
    <message>
        <source>&amp;New Address</source>
        <translation>&amp;Nouvelle adresse</translation>
    </message>
    <message>
        <source>Copy the currently selected address to the system clipboard</source>
        <translation>Copier l&apos;adresse sélectionnée dans le presse-papiers</translation>
    </message>
    <message>
        <source>&amp;Copy Address</source>
        <translation>&amp;Copier l&apos;adresse</translation>
    </message>
    <message>
        <source>Show &amp;QR Code</source>
        <translation>Afficher le code &amp;QR</translation>
    </message>
    <message>
        <source>Sign a message to prove you own a Talvern address</source>
        <translation>Signer un message pour prouver que vous possédez une adresse Talvern</translation>
    </message>
    <message>
        <source>&amp;Sign Message</source>
        <translation>&amp;Signer un message</translation>
    </message>
    <message>
        <source>Verify a message to ensure it was signed with a specified Talvern address</source>
        <translation>Vérifier un message pour s&apos;assurer qu&apos;il a été signé avec une adresse Talvern donnée</translation>
    </message>
    <message>
        <source>&amp;Verify Message</source>
        <translation>&amp;Vérifier un message</translation>
    </message>
    <message>
        <source>Delete the currently selected address from the list. Only sending addresses can be deleted.</source>
        <translation>Supprimer de la liste l&apos;adresse sélectionnée. Seules les adresses d&apos;envoi peuvent être supprimées.</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Copy &amp;Label</source>
        <translation>Copier l&apos;é&amp;tiquette</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>Export Address Book Data</source>
        <translation>Exporter le carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>Comma separated file (*.csv)</source>
        <translation>Fichier séparé par des virgules (*.csv)</translation>
    </message>
    <message>
        <source>Error exporting</source>
        <translation>Erreur lors de l&apos;exportation</translation>
    </message>
    <message>
        <source>Could not write to file %1.</source>
        <translation>Impossible d&apos;écrire dans le fichier %1.</translation>
    </message>
</context>
<context>
    <name>AddressTableModel</name>
    <message>
        <source>Label</source>
        <translation>Étiquette</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>(no label)</source>
        <translation>(aucune étiquette)</translation>
    </message>
</context>
<context>
    <name>AskPassphraseDialog</name>
    <message>
        <source>Passphrase Dialog</source>
        <translation>Phrase de passe</translation>
    </message>
    <message>
        <source>Enter passphrase</source>
        <translation>Saisir la phrase de passe</translation>
    </message>
    <message>
        <source>New passphrase</source>
        <translation>Nouvelle phrase de passe</translation>
    </message>
    <message>
        <source>Repeat new passphrase</source>
        <translation>Répéter la nouvelle phrase de passe</translation>
    </message>
    <message>
        <source>Warning: The Caps Lock key is on.</source>
        <translation>Attention : la touche Verr. Maj. est activée.</translation>
    </message>
    <message>
        <source>Enter the new passphrase to the wallet.&lt;br/&gt;Please use a passphrase of &lt;b&gt;10 or more random characters&lt;/b&gt;, or &lt;b&gt;eight or more words&lt;/b&gt;.</source>
        <translation>Saisissez la nouvelle phrase de passe du porte-monnaie.&lt;br/&gt;Veuillez choisir une phrase de passe de &lt;b&gt;10 caractères aléatoires ou plus&lt;/b&gt;, ou de &lt;b&gt;huit mots ou plus&lt;/b&gt;.</translation>
    </message>
    <message>
        <source>Encrypt wallet</source>
        <translation>Chiffrer le porte-monnaie</translation>
    </message>
    <message>
        <source>This operation needs your wallet passphrase to unlock the wallet.</source>
        <translation>Cette opération nécessite votre phrase de passe pour déverrouiller le porte-monnaie.</translation>
    </message>
    <message>
        <source>Unlock wallet</source>
        <translation>Déverrouiller le porte-monnaie</translation>
    </message>
    <message>
        <source>This operation needs your wallet passphrase to decrypt the wallet.</source>
        <translation>Cette opération nécessite votre phrase de passe pour déchiffrer le porte-monnaie.</translation>
    </message>
    <message>
        <source>Decrypt wallet</source>
        <translation>Déchiffrer le porte-monnaie</translation>
    </message>
    <message>
        <source>Change passphrase</source>
        <translation>Changer la phrase de passe</translation>
    </message>
    <message>
        <source>Enter the old and new passphrase to the wallet.</source>
        <translation>Saisissez l&apos;ancienne et la nouvelle phrase de passe du porte-monnaie.</translation>
    </message>
    <message>
        <source>The passphrase contains the character U+0000, which cannot be used in a passphrase.</source>
        <translation>La phrase de passe contient le caractère U+0000, qui ne peut pas être utilisé dans une phrase de passe.</translation>
    </message>
    <message>
        <source>Confirm wallet encryption</source>
        <translation>Confirmer le chiffrement du porte-monnaie</translation>
    </message>
    <message>
        <source>WARNING: If you encrypt your wallet and lose your passphrase, you will &lt;b&gt;LOSE ALL OF YOUR SOLVENARS&lt;/b&gt;!
Are you sure you wish to encrypt your wallet?</source>
        <translation>ATTENTION : si vous chiffrez votre porte-monnaie et perdez votre phrase de passe, vous &lt;b&gt;PERDREZ TOUS VOS SOLVENARS&lt;/b&gt; !
Êtes-vous sûr de vouloir chiffrer votre porte-monnaie ?</translation>
    </message>
    <message>
        <source>Wallet encryption failed</source>
        <translation>Échec du chiffrement du porte-monnaie</translation>
    </message>
    <message>
        <source>The supplied passphrases do not match.</source>
        <translation>Les phrases de passe saisies ne correspondent pas.</translation>
    </message>
    <message>
        <source>Wallet encrypted</source>
        <translation>Porte-monnaie chiffré</translation>
    </message>
    <message>
        <source>Solvenar will close now to finish the encryption process. Remember that encrypting your wallet cannot fully protect your solvenars from being stolen by malware infecting your computer.</source>
        <translation>Solvenar va maintenant se fermer pour terminer le chiffrement. N&apos;oubliez pas que le chiffrement de votre porte-monnaie ne protège pas entièrement vos solvenars contre le vol par un logiciel malveillant qui infecterait votre ordinateur.</translation>
    </message>
    <message>
        <source>Wallet encryption failed due to an internal error. Your wallet was not encrypted.</source>
        <translation>Le chiffrement du porte-monnaie a échoué à cause d&apos;une erreur interne. Votre porte-monnaie n&apos;a pas été chiffré.</translation>
    </message>
    <message>
        <source>Wallet unlock failed</source>
        <translation>Échec du déverrouillage du porte-monnaie</translation>
    </message>
    <message>
        <source>The passphrase entered for the wallet decryption was incorrect.</source>
        <translation>La phrase de passe saisie pour déchiffrer le porte-monnaie est incorrecte.</translation>
    </message>
    <message>
        <source>Wallet decryption failed</source>
        <translation>Échec du déchiffrement du porte-monnaie</translation>
    </message>
    <message>
        <source>Wallet decryption is not supported.</source>
        <translation>Le déchiffrement du porte-monnaie n&apos;est pas pris en charge.</translation>
    </message>
    <message>
        <source>Wallet passphrase was successfully changed.</source>
        <translation>La phrase de passe du porte-monnaie a bien été changée.</translation>
    </message>
</context>
<context>
    <name>EditAddressDialog</name>
    <message>
        <source>Edit Address</source>
        <translation>Modifier l&apos;adresse</translation>
    </message>
    <message>
        <source>&amp;Label</source>
        <translation>&amp;Étiquette</translation>
    </message>
    <message>
        <source>The label associated with this address book entry</source>
        <translation>L&apos;étiquette associée à cette entrée du carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>&amp;Address</source>
        <translation>&amp;Adresse</translation>
    </message>
    <message>
        <source>The address associated with this address book entry. This can only be modified for sending addresses.</source>
        <translation>L&apos;adresse associée à cette entrée du carnet d&apos;adresses. Elle ne peut être modifiée que pour les adresses d&apos;envoi.</translation>
    </message>
    <message>
        <source>New receiving address</source>
        <translation>Nouvelle adresse de réception</translation>
    </message>
    <message>
        <source>New sending address</source>
        <translation>Nouvelle adresse d&apos;envoi</translation>
    </message>
    <message>
        <source>Edit receiving address</source>
        <translation>Modifier l&apos;adresse de réception</translation>
    </message>
    <message>
        <source>Edit sending address</source>
        <translation>Modifier l&apos;adresse d&apos;envoi</translation>
    </message>
    <message>
        <source>The entered address &quot;%1&quot; is not a valid Solvenar address.</source>
        <translation>L&apos;adresse saisie « %1 » n&apos;est pas une adresse Solvenar valide.</translation>
    </message>
    <message>
        <source>The entered address &quot;%1&quot; is already in the address book.</source>
        <translation>L&apos;adresse saisie « %1 » est déjà dans le carnet d&apos;adresses.</translation>
    </message>
    <message>
        <source>Could not unlock wallet.</source>
        <translation>Impossible de déverrouiller le porte-monnaie.</translation>
    </message>
    <message>
        <source>New key generation failed.</source>
        <translation>La génération d&apos;une nouvelle clé a échoué.</translation>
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
        <translation>version</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Utilisation :</translation>
    </message>
    <message>
        <source>command-line options</source>
        <translation>options de ligne de commande</translation>
    </message>
    <message>
        <source>UI options</source>
        <translation>Options de l&apos;interface</translation>
    </message>
    <message>
        <source>Set language, for example &quot;de_DE&quot; (default: system locale)</source>
        <translation>Définir la langue, par exemple « de_DE » (par défaut : langue du système)</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Démarrer en mode réduit</translation>
    </message>
    <message>
        <source>Show splash screen on startup (default: 1)</source>
        <translation>Afficher l&apos;écran d&apos;accueil au démarrage (par défaut : 1)</translation>
    </message>
</context>
<context>
    <name>MiningPage</name>
    <message>
        <source>Dig</source>
        <translation>Minage</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Threads</source>
        <translation>Threads</translation>
    </message>
    <message>
        <source>Scantime</source>
        <translation>Durée de recherche</translation>
    </message>
    <message>
        <source>Start Dig</source>
        <translation>Lancer le minage</translation>
    </message>
    <message>
        <source>Solo Dig</source>
        <translation>Miner en solo</translation>
    </message>
    <message>
        <source>Herd Dig</source>
        <translation>Miner en pool</translation>
    </message>
    <message>
        <source>Debug Logging</source>
        <translation>Journal de débogage</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Serveur</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nom d&apos;utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Speed: N/A</source>
        <translation>Vitesse : N/D</translation>
    </message>
    <message>
        <source>Accepted: 0 - Rejected: 0</source>
        <translation>Acceptées : 0 - Rejetées : 0</translation>
    </message>
    <message>
        <source>Share accepted</source>
        <translation>Part acceptée</translation>
    </message>
    <message>
        <source>Share rejected</source>
        <translation>Part rejetée</translation>
    </message>
    <message>
        <source>LONGPOLL detected a new block</source>
        <translation>LONGPOLL a détecté un nouveau bloc</translation>
    </message>
    <message>
        <source>Miner didn&apos;t start properly. Try checking your settings.</source>
        <translation>Le mineur n&apos;a pas démarré correctement. Vérifiez vos réglages.</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect. Please check your username and password.</source>
        <translation>Connexion impossible. Vérifiez votre nom d&apos;utilisateur et votre mot de passe.</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect. Please check pool server and port.</source>
        <translation>Connexion impossible. Vérifiez le serveur et le port du pool.</translation>
    </message>
    <message>
        <source>Couldn&apos;t communicate with server. Retrying in 30 seconds.</source>
        <translation>Impossible de communiquer avec le serveur. Nouvel essai dans 30 secondes.</translation>
    </message>
    <message>
        <source>Speed: %1 khash/sec - %2 thread(s)</source>
        <translation>Vitesse : %1 khash/s - %2 thread(s)</translation>
    </message>
    <message>
        <source>Speed: ~%1 khash/sec - %2 thread(s)</source>
        <translation>Vitesse : ~%1 khash/s - %2 thread(s)</translation>
    </message>
    <message>
        <source>Accepted: %1 (%3) - Rejected: %2 (%4)</source>
        <translation>Acceptées : %1 (%3) - Rejetées : %2 (%4)</translation>
    </message>
    <message>
        <source>Solo dig start</source>
        <translation>Minage en solo lancé</translation>
    </message>
    <message>
        <source>Dig start</source>
        <translation>Minage lancé</translation>
    </message>
    <message>
        <source>No dig such fail</source>
        <translation>Le minage n&apos;a pas pu être lancé</translation>
    </message>
    <message>
        <source>Solo dig stop</source>
        <translation>Minage en solo arrêté</translation>
    </message>
    <message>
        <source>Dig exit</source>
        <translation>Minage terminé</translation>
    </message>
    <message>
        <source>Stop Dig</source>
        <translation>Arrêter le minage</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>&amp;Main</source>
        <translation>&amp;Général</translation>
    </message>
    <message>
        <source>Optional transaction fee per kB that helps make sure your transactions are processed quickly. Most transactions are 1 kB. Fee 0.01 recommended.</source>
        <translation>Frais de transaction facultatifs par ko, qui aident à faire traiter vos transactions rapidement. La plupart des transactions font 1 ko. Frais recommandés : 0.01.</translation>
    </message>
    <message>
        <source>Pay transaction &amp;fee</source>
        <translation>Payer des &amp;frais de transaction</translation>
    </message>
    <message>
        <source>Automatically start Solvenar after logging in to the system.</source>
        <translation>Démarrer Solvenar automatiquement après l&apos;ouverture de session.</translation>
    </message>
    <message>
        <source>&amp;Start Solvenar on system login</source>
        <translation>&amp;Démarrer Solvenar à l&apos;ouverture de session</translation>
    </message>
    <message>
        <source>Detach block and address databases at shutdown. This means they can be moved to another data directory, but it slows down shutdown. The wallet is always detached.</source>
        <translation>Détacher les bases de données des blocs et des adresses à la fermeture. Elles peuvent alors être déplacées dans un autre répertoire de données, mais la fermeture est plus lente. Le porte-monnaie est toujours détaché.</translation>
    </message>
    <message>
        <source>&amp;Detach databases at shutdown</source>
        <translation>Dé&amp;tacher les bases de données à la fermeture</translation>
    </message>
    <message>
        <source>&amp;Network</source>
        <translation>&amp;Réseau</translation>
    </message>
    <message>
        <source>Automatically open the Solvenar client port on the router. This only works when your router supports UPnP and it is enabled.</source>
        <translation>Ouvrir automatiquement le port du client Solvenar sur le routeur. Cela ne fonctionne que si votre routeur prend en charge UPnP et que cette fonction est activée.</translation>
    </message>
    <message>
        <source>Map port using &amp;UPnP</source>
        <translation>Rediriger le port avec &amp;UPnP</translation>
    </message>
    <message>
        <source>Connect to the Solvenar network through a SOCKS proxy (e.g. when connecting through Tor).</source>
        <translation>Se connecter au réseau Solvenar par un proxy SOCKS (par ex. pour passer par Tor).</translation>
    </message>
    <message>
        <source>&amp;Connect through SOCKS proxy:</source>
        <translation>Se &amp;connecter par un proxy SOCKS :</translation>
    </message>
    <message>
        <source>Proxy &amp;IP:</source>
        <translation>&amp;IP du proxy :</translation>
    </message>
    <message>
        <source>IP address of the proxy (e.g. 127.0.0.1)</source>
        <translation>Adresse IP du proxy (par ex. 127.0.0.1)</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port :</translation>
    </message>
    <message>
        <source>Port of the proxy (e.g. 9050)</source>
        <translation>Port du proxy (par ex. 9050)</translation>
    </message>
    <message>
        <source>SOCKS &amp;Version:</source>
        <translation>&amp;Version SOCKS :</translation>
    </message>
    <message>
        <source>SOCKS version of the proxy (e.g. 5)</source>
        <translation>Version SOCKS du proxy (par ex. 5)</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenêtre</translation>
    </message>
    <message>
        <source>Show only a tray icon after minimizing the window.</source>
        <translation>N&apos;afficher qu&apos;une icône dans la zone de notification après la réduction de la fenêtre.</translation>
    </message>
    <message>
        <source>&amp;Minimize to the tray instead of the taskbar</source>
        <translation>Réduire dans la zone de &amp;notification au lieu de la barre des tâches</translation>
    </message>
    <message>
        <source>Minimize instead of exit the application when the window is closed. When this option is enabled, the application will be closed only after selecting Quit in the menu.</source>
        <translation>Réduire l&apos;application au lieu de la quitter lorsque la fenêtre est fermée. Quand cette option est activée, l&apos;application ne se ferme qu&apos;en choisissant Quitter dans le menu.</translation>
    </message>
    <message>
        <source>M&amp;inimize on close</source>
        <translation>Réduire à la ferme&amp;ture</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>User Interface &amp;language:</source>
        <translation>&amp;Langue de l&apos;interface :</translation>
    </message>
    <message>
        <source>The user interface language can be set here. This setting will take effect after restarting Solvenar.</source>
        <translation>La langue de l&apos;interface peut être choisie ici. Ce réglage prendra effet après le redémarrage de Solvenar.</translation>
    </message>
    <message>
        <source>&amp;Unit to show amounts in:</source>
        <translation>&amp;Unité d&apos;affichage des montants :</translation>
    </message>
    <message>
        <source>Choose the default subdivision unit to show in the interface and when sending coins.</source>
        <translation>Choisissez l&apos;unité affichée par défaut dans l&apos;interface et lors de l&apos;envoi de pièces.</translation>
    </message>
    <message>
        <source>Whether to show Solvenar addresses in the transaction list or not.</source>
        <translation>Afficher ou non les adresses Solvenar dans la liste des transactions.</translation>
    </message>
    <message>
        <source>&amp;Display addresses in transaction list</source>
        <translation>Afficher les a&amp;dresses dans la liste des transactions</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>A&amp;nnuler</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>A&amp;ppliquer</translation>
    </message>
    <message>
        <source>default</source>
        <translation>par défaut</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>This setting will take effect after restarting Solvenar.</source>
        <translation>Ce réglage prendra effet après le redémarrage de Solvenar.</translation>
    </message>
    <message>
        <source>The supplied proxy address is invalid.</source>
        <translation>L&apos;adresse de proxy indiquée n&apos;est pas valide.</translation>
    </message>
</context>
<context>
    <name>OverviewPage</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation>Porte-monnaie</translation>
    </message>
    <message>
        <source>The displayed information may be out of date. Your wallet automatically synchronizes with the Solvenar network after a connection is established, but this process has not completed yet.</source>
        <translation>Les informations affichées peuvent être dépassées. Votre porte-monnaie se synchronise automatiquement avec le réseau Solvenar une fois la connexion établie, mais cette opération n&apos;est pas encore terminée.</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Solde :</translation>
    </message>
    <message>
        <source>Your current balance</source>
        <translation>Votre solde actuel</translation>
    </message>
    <message>
        <source>Unconfirmed:</source>
        <translation>Non confirmé :</translation>
    </message>
    <message>
        <source>Total of transactions that have yet to be confirmed, and do not yet count toward the current balance</source>
        <translation>Total des transactions qui doivent encore être confirmées et ne comptent pas encore dans le solde actuel</translation>
    </message>
    <message>
        <source>Immature:</source>
        <translation>Immature :</translation>
    </message>
    <message>
        <source>Mined balance that has not yet matured</source>
        <translation>Solde miné qui n&apos;est pas encore arrivé à maturité</translation>
    </message>
    <message>
        <source>Number of transactions:</source>
        <translation>Nombre de transactions :</translation>
    </message>
    <message>
        <source>Total number of transactions in wallet</source>
        <translation>Nombre total de transactions dans le porte-monnaie</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>&lt;b&gt;Recent transactions&lt;/b&gt;</source>
        <translation>&lt;b&gt;Transactions récentes&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Out of sync</source>
        <translation>Non synchronisé</translation>
    </message>
</context>
<context>
    <name>QRCodeDialog</name>
    <message>
        <source>QR Code Dialog</source>
        <translation>Code QR</translation>
    </message>
    <message>
        <source>Request Payment</source>
        <translation>Demander un paiement</translation>
    </message>
    <message>
        <source>Amount:</source>
        <translation>Montant :</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>Étiquette :</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>Message :</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Enregistrer sous...</translation>
    </message>
    <message>
        <source>The entered amount is invalid, please check.</source>
        <translation>Le montant saisi n&apos;est pas valide, veuillez le vérifier.</translation>
    </message>
    <message>
        <source>Resulting URI too long, try to reduce the text for label / message.</source>
        <translation>L&apos;URI obtenue est trop longue, essayez de raccourcir le texte de l&apos;étiquette ou du message.</translation>
    </message>
    <message>
        <source>Error encoding URI into QR Code.</source>
        <translation>Erreur lors de l&apos;encodage de l&apos;URI en code QR.</translation>
    </message>
    <message>
        <source>Save QR Code</source>
        <translation>Enregistrer le code QR</translation>
    </message>
    <message>
        <source>PNG Images (*.png)</source>
        <translation>Images PNG (*.png)</translation>
    </message>
    <message>
        <source>The QR code could not be saved to %1.</source>
        <translation>Le code QR n&apos;a pas pu être enregistré dans %1.</translation>
    </message>
</context>
<context>
    <name>RPCConsole</name>
    <message>
        <source>Solvenar - Debug window</source>
        <translation>Solvenar - Fenêtre de débogage</translation>
    </message>
    <message>
        <source>&amp;Information</source>
        <translation>&amp;Informations</translation>
    </message>
    <message>
        <source>Talvern Core</source>
        <translation>Talvern Core</translation>
    </message>
    <message>
        <source>Client name</source>
        <translation>Nom du client</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <source>Client version</source>
        <translation>Version du client</translation>
    </message>
    <message>
        <source>Using OpenSSL version</source>
        <translation>Version d&apos;OpenSSL utilisée</translation>
    </message>
    <message>
        <source>Build date</source>
        <translation>Date de compilation</translation>
    </message>
    <message>
        <source>Startup time</source>
        <translation>Heure de démarrage</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Number of connections</source>
        <translation>Nombre de connexions</translation>
    </message>
    <message>
        <source>On testnet</source>
        <translation>Sur le réseau de test</translation>
    </message>
    <message>
        <source>Block chain</source>
        <translation>Chaîne de blocs</translation>
    </message>
    <message>
        <source>Current number of blocks</source>
        <translation>Nombre actuel de blocs</translation>
    </message>
    <message>
        <source>Estimated total blocks</source>
        <translation>Nombre total de blocs estimé</translation>
    </message>
    <message>
        <source>Last block time</source>
        <translation>Heure du dernier bloc</translation>
    </message>
    <message>
        <source>Debug logfile</source>
        <translation>Journal de débogage</translation>
    </message>
    <message>
        <source>Open the Solvenar debug logfile from the current data directory. This can take a few seconds for large logfiles.</source>
        <translation>Ouvrir le journal de débogage de Solvenar du répertoire de données actuel. Cela peut prendre quelques secondes pour les gros journaux.</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>Command-line options</source>
        <translation>Options de ligne de commande</translation>
    </message>
    <message>
        <source>Show the Solvenar-Qt help message to get a list with possible Solvenar command-line options.</source>
        <translation>Afficher l&apos;aide de Solvenar-Qt pour obtenir la liste des options de ligne de commande de Solvenar.</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Afficher</translation>
    </message>
    <message>
        <source>&amp;Console</source>
        <translation>&amp;Console</translation>
    </message>
    <message>
        <source>Clear console</source>
        <translation>Effacer la console</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Welcome to the Solvenar RPC console.</source>
        <translation>Bienvenue dans la console RPC de Solvenar.</translation>
    </message>
    <message>
        <source>Use up and down arrows to navigate history, and &lt;b&gt;Ctrl-L&lt;/b&gt; to clear screen.</source>
        <translation>Utilisez les flèches haut et bas pour parcourir l&apos;historique, et &lt;b&gt;Ctrl-L&lt;/b&gt; pour effacer l&apos;écran.</translation>
    </message>
    <message>
        <source>Type &lt;b&gt;help&lt;/b&gt; for an overview of available commands.</source>
        <translation>Tapez &lt;b&gt;help&lt;/b&gt; pour obtenir un aperçu des commandes disponibles.</translation>
    </message>
</context>
<context>
    <name>SendCoinsDialog</name>
    <message>
        <source>Send Coins</source>
        <translation>Envoyer des pièces</translation>
    </message>
    <message>
        <source>Send to multiple recipients at once</source>
        <translation>Envoyer à plusieurs destinataires à la fois</translation>
    </message>
    <message>
        <source>&amp;Add Recipient</source>
        <translation>&amp;Ajouter un destinataire</translation>
    </message>
    <message>
        <source>Remove all transaction fields</source>
        <translation>Supprimer tous les champs de transaction</translation>
    </message>
    <message>
        <source>Clear &amp;All</source>
        <translation>&amp;Tout effacer</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Solde :</translation>
    </message>
    <message>
        <source>123.456 KOLT</source>
        <translation>123.456 KOLT</translation>
    </message>
    <message>
        <source>Confirm the send action</source>
        <translation>Confirmer l&apos;envoi</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>&amp;Envoyer</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt; to %2 (%3)</source>
        <translation>&lt;b&gt;%1&lt;/b&gt; à %2 (%3)</translation>
    </message>
    <message>
        <source>Confirm send coins</source>
        <translation>Confirmer l&apos;envoi des pièces</translation>
    </message>
    <message>
        <source>Are you sure you want to send %1?</source>
        <translation>Êtes-vous sûr de vouloir envoyer %1 ?</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source>The recepient address is not valid, please recheck.</source>
        <translation>L&apos;adresse du destinataire n&apos;est pas valide, veuillez la vérifier.</translation>
    </message>
    <message>
        <source>The amount to pay must be larger than 0.</source>
        <translation>Le montant à payer doit être supérieur à 0.</translation>
    </message>
    <message>
        <source>The amount exceeds your balance.</source>
        <translation>Le montant dépasse votre solde.</translation>
    </message>
    <message>
        <source>The total exceeds your balance when the %1 transaction fee is included.</source>
        <translation>Le total dépasse votre solde une fois inclus les frais de transaction de %1.</translation>
    </message>
    <message>
        <source>Duplicate address found, can only send to each address once per send operation.</source>
        <translation>Adresse en double : on ne peut envoyer qu&apos;une fois à chaque adresse par opération d&apos;envoi.</translation>
    </message>
    <message>
        <source>Error: Transaction creation failed.</source>
        <translation>Erreur : la création de la transaction a échoué.</translation>
    </message>
    <message>
        <source>Error: The transaction was rejected. This might happen if some of the coins in your wallet were already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as spent here.</source>
        <translation>Erreur : la transaction a été rejetée. Cela peut arriver si certaines pièces de votre porte-monnaie ont déjà été dépensées, par exemple si vous avez utilisé une copie de wallet.dat et que des pièces ont été dépensées dans la copie sans être marquées comme dépensées ici.</translation>
    </message>
</context>
<context>
    <name>SendCoinsEntry</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Pay &amp;To:</source>
        <translation>&amp;Payer à :</translation>
    </message>
    <message>
        <source>The address to send the payment to  (e.g. mpXwg4jMtRhuSpVq4xS3HFHmCmWp9NyGKt)</source>
        <translation>L&apos;adresse à laquelle envoyer le paiement (par ex. mpXwg4jMtRhuSpVq4xS3HFHmCmWp9NyGKt)</translation>
    </message>
    <message>
        <source>Choose address from address book</source>
        <translation>Choisir une adresse dans le carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+A</translation>
    </message>
    <message>
        <source>Paste address from clipboard</source>
        <translation>Coller une adresse depuis le presse-papiers</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Remove this recipient</source>
        <translation>Retirer ce destinataire</translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation>&amp;Étiquette :</translation>
    </message>
    <message>
        <source>Enter a label for this address to add it to your address book</source>
        <translation>Saisissez une étiquette pour cette adresse afin de l&apos;ajouter à votre carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>A&amp;mount:</source>
        <translation>&amp;Montant :</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (starts with D)</source>
        <translation>Saisissez une adresse Solvenar (commence par D)</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (starts with n)</source>
        <translation>Saisissez une adresse Solvenar (commence par n)</translation>
    </message>
</context>
<context>
    <name>SignVerifyMessageDialog</name>
    <message>
        <source>Signatures - Sign / Verify a Message</source>
        <translation>Signatures - Signer / vérifier un message</translation>
    </message>
    <message>
        <source>&amp;Sign Message</source>
        <translation>&amp;Signer un message</translation>
    </message>
    <message>
        <source>You can sign messages with your addresses to prove you own them. Be careful not to sign anything vague, as phishing attacks may try to trick you into signing your identity over to them. Only sign fully-detailed statements you agree to.</source>
        <translation>Vous pouvez signer des messages avec vos adresses pour prouver qu&apos;elles vous appartiennent. Ne signez rien de vague : des attaques par hameçonnage peuvent tenter de vous faire signer la cession de votre identité. Ne signez que des déclarations complètes et détaillées avec lesquelles vous êtes d&apos;accord.</translation>
    </message>
    <message>
        <source>Choose an address from the address book</source>
        <translation>Choisir une adresse dans le carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+A</translation>
    </message>
    <message>
        <source>Paste address from clipboard</source>
        <translation>Coller une adresse depuis le presse-papiers</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Enter the message you want to sign here</source>
        <translation>Saisissez ici le message que vous voulez signer</translation>
    </message>
    <message>
        <source>Click &quot;Sign Message&quot; to generate signature</source>
        <translation>Cliquez sur « Signer un message » pour créer la signature</translation>
    </message>
    <message>
        <source>Copy the current signature to the system clipboard</source>
        <translation>Copier la signature actuelle dans le presse-papiers</translation>
    </message>
    <message>
        <source>Sign the message to prove you own this Talvern address</source>
        <translation>Signer le message pour prouver que vous possédez cette adresse Talvern</translation>
    </message>
    <message>
        <source>Reset all sign message fields</source>
        <translation>Réinitialiser tous les champs de signature</translation>
    </message>
    <message>
        <source>Clear &amp;All</source>
        <translation>&amp;Tout effacer</translation>
    </message>
    <message>
        <source>&amp;Verify Message</source>
        <translation>&amp;Vérifier un message</translation>
    </message>
    <message>
        <source>Enter the signing address, message (ensure you copy line breaks, spaces, tabs, etc. exactly) and signature below to verify the message. Be careful not to read more into the signature than what is in the signed message itself, to avoid being tricked by a man-in-the-middle attack.</source>
        <translation>Saisissez ci-dessous l&apos;adresse de signature, le message (en reproduisant exactement les sauts de ligne, espaces, tabulations, etc.) et la signature pour vérifier le message. Ne lisez pas dans la signature plus que ce que contient le message signé lui-même, afin de ne pas être trompé par une attaque de l&apos;homme du milieu.</translation>
    </message>
    <message>
        <source>Verify the message to ensure it was signed with the specified Talvern address</source>
        <translation>Vérifier le message pour s&apos;assurer qu&apos;il a été signé avec l&apos;adresse Talvern indiquée</translation>
    </message>
    <message>
        <source>Reset all verify message fields</source>
        <translation>Réinitialiser tous les champs de vérification</translation>
    </message>
    <message>
        <source>Please check the address and try again.</source>
        <translation>Veuillez vérifier l&apos;adresse et réessayer.</translation>
    </message>
    <message>
        <source>The entered address is invalid.</source>
        <translation>L&apos;adresse saisie n&apos;est pas valide.</translation>
    </message>
    <message>
        <source>The entered address does not refer to a key.</source>
        <translation>L&apos;adresse saisie ne correspond à aucune clé.</translation>
    </message>
    <message>
        <source>The address to sign the message with</source>
        <translation>L&apos;adresse avec laquelle signer le message</translation>
    </message>
    <message>
        <source>(e.g. %1)</source>
        <translation>(par ex. %1)</translation>
    </message>
    <message>
        <source>The address the message was signed with</source>
        <translation>L&apos;adresse avec laquelle le message a été signé</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (e.g. %1)</source>
        <translation>Saisissez une adresse Solvenar (par ex. %1)</translation>
    </message>
    <message>
        <source>Enter Solvenar signature</source>
        <translation>Saisissez la signature Solvenar</translation>
    </message>
    <message>
        <source>Wallet unlock was canceled.</source>
        <translation>Le déverrouillage du porte-monnaie a été annulé.</translation>
    </message>
    <message>
        <source>Private key for the entered address is not available.</source>
        <translation>La clé privée de l&apos;adresse saisie n&apos;est pas disponible.</translation>
    </message>
    <message>
        <source>Message signing failed.</source>
        <translation>La signature du message a échoué.</translation>
    </message>
    <message>
        <source>Message signed.</source>
        <translation>Message signé.</translation>
    </message>
    <message>
        <source>The signature could not be decoded.</source>
        <translation>La signature n&apos;a pas pu être décodée.</translation>
    </message>
    <message>
        <source>Please check the signature and try again.</source>
        <translation>Veuillez vérifier la signature et réessayer.</translation>
    </message>
    <message>
        <source>The signature did not match the message digest.</source>
        <translation>La signature ne correspond pas à l&apos;empreinte du message.</translation>
    </message>
    <message>
        <source>Message verification failed.</source>
        <translation>La vérification du message a échoué.</translation>
    </message>
    <message>
        <source>Message verified.</source>
        <translation>Message vérifié.</translation>
    </message>
</context>
<context>
    <name>TalvernGUI</name>
    <message>
        <source>A fatal error occured. Solvenar can no longer continue safely and will quit.</source>
        <translation>Une erreur fatale est survenue. Solvenar ne peut plus continuer en toute sécurité et va se fermer.</translation>
    </message>
    <message>
        <source>Solvenar</source>
        <translation>Solvenar</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation>Porte-monnaie</translation>
    </message>
    <message>
        <source>&amp;Tolemar</source>
        <translation>&amp;Vue d&apos;ensemble</translation>
    </message>
    <message>
        <source>Show general overview of wallet</source>
        <translation>Afficher une vue d&apos;ensemble du porte-monnaie</translation>
    </message>
    <message>
        <source>&amp;Mining</source>
        <translation>&amp;Minage</translation>
    </message>
    <message>
        <source>Mining config</source>
        <translation>Réglages du minage</translation>
    </message>
    <message>
        <source>&amp;Transactions</source>
        <translation>&amp;Transactions</translation>
    </message>
    <message>
        <source>Browse transaction history</source>
        <translation>Parcourir l&apos;historique des transactions</translation>
    </message>
    <message>
        <source>&amp;Kolt Book</source>
        <translation>&amp;Carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>Edit the list of stored addresses and labels</source>
        <translation>Modifier la liste des adresses et étiquettes enregistrées</translation>
    </message>
    <message>
        <source>&amp;Your Addresses</source>
        <translation>&amp;Vos adresses</translation>
    </message>
    <message>
        <source>Show the list of addresses for receiving payments</source>
        <translation>Afficher la liste des adresses de réception des paiements</translation>
    </message>
    <message>
        <source>&amp;Send KOLT</source>
        <translation>&amp;Envoyer des KOLT</translation>
    </message>
    <message>
        <source>Send coins to a Solvenar address</source>
        <translation>Envoyer des pièces à une adresse Solvenar</translation>
    </message>
    <message>
        <source>Sign &amp;message...</source>
        <translation>Signer un &amp;message...</translation>
    </message>
    <message>
        <source>Sign a message to prove you own a Talvern address</source>
        <translation>Signer un message pour prouver que vous possédez une adresse Talvern</translation>
    </message>
    <message>
        <source>&amp;Verify message...</source>
        <translation>&amp;Vérifier un message...</translation>
    </message>
    <message>
        <source>Verify a message to ensure it was signed with a specified Solvenar address</source>
        <translation>Vérifier un message pour s&apos;assurer qu&apos;il a été signé avec une adresse Solvenar donnée</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation>Quitter l&apos;application</translation>
    </message>
    <message>
        <source>&amp;About Solvenar</source>
        <translation>&amp;À propos de Solvenar</translation>
    </message>
    <message>
        <source>Show information about Solvenar</source>
        <translation>Afficher des informations sur Solvenar</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>À propos de &amp;Qt</translation>
    </message>
    <message>
        <source>Show information about Qt</source>
        <translation>Afficher des informations sur Qt</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>Modify configuration options for Solvenar</source>
        <translation>Modifier les options de configuration de Solvenar</translation>
    </message>
    <message>
        <source>Show/Hide &amp;Solvenar</source>
        <translation>Afficher/masquer &amp;Solvenar</translation>
    </message>
    <message>
        <source>Show or hide the Solvenar window</source>
        <translation>Afficher ou masquer la fenêtre de Solvenar</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exporter...</translation>
    </message>
    <message>
        <source>Export the data in the current tab to a file</source>
        <translation>Exporter dans un fichier les données de l&apos;onglet actuel</translation>
    </message>
    <message>
        <source>&amp;Encrypt Wallet...</source>
        <translation>&amp;Chiffrer le porte-monnaie...</translation>
    </message>
    <message>
        <source>Encrypt or decrypt wallet</source>
        <translation>Chiffrer ou déchiffrer le porte-monnaie</translation>
    </message>
    <message>
        <source>&amp;Backup Wallet...</source>
        <translation>&amp;Sauvegarder le porte-monnaie...</translation>
    </message>
    <message>
        <source>Backup wallet to another location</source>
        <translation>Sauvegarder le porte-monnaie à un autre emplacement</translation>
    </message>
    <message>
        <source>&amp;Change Passphrase...</source>
        <translation>C&amp;hanger la phrase de passe...</translation>
    </message>
    <message>
        <source>Change the passphrase used for wallet encryption</source>
        <translation>Changer la phrase de passe du chiffrement du porte-monnaie</translation>
    </message>
    <message>
        <source>&amp;Debug window</source>
        <translation>Fenêtre de &amp;débogage</translation>
    </message>
    <message>
        <source>Open debugging and diagnostic console</source>
        <translation>Ouvrir la console de débogage et de diagnostic</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Réglages</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Tabs toolbar</source>
        <translation>Barre d&apos;onglets</translation>
    </message>
    <message>
        <source>Actions toolbar</source>
        <translation>Barre d&apos;actions</translation>
    </message>
    <message>
        <source>Solvenar client</source>
        <translation>Client Solvenar</translation>
    </message>
    <message>
        <source>[testnet]</source>
        <translation>[réseau de test]</translation>
    </message>
    <message>
        <source>URI handling</source>
        <translation>Traitement de l&apos;URI</translation>
    </message>
    <message>
        <source>URI can not be parsed! This can be caused by an invalid Solvenar address or malformed URI parameters.</source>
        <translation>L&apos;URI ne peut pas être analysée ! Cela peut venir d&apos;une adresse Solvenar non valide ou de paramètres d&apos;URI mal formés.</translation>
    </message>
    <message>
        <source>This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the nodes that process your transaction and helps to support the network.  Do you want to pay the fee?</source>
        <translation>Cette transaction dépasse la taille limite.  Vous pouvez tout de même l&apos;envoyer moyennant des frais de %1, versés aux nœuds qui traitent votre transaction, ce qui aide à soutenir le réseau.  Voulez-vous payer ces frais ?</translation>
    </message>
    <message>
        <source>Confirm transaction fee</source>
        <translation>Confirmer les frais de transaction</translation>
    </message>
    <message>
        <source>Sent transaction</source>
        <translation>Transaction envoyée</translation>
    </message>
    <message>
        <source>Incoming transaction</source>
        <translation>Transaction entrante</translation>
    </message>
    <message>
        <source>Date: %1
Amount: %2
Type: %3
Address: %4
</source>
        <translation>Date : %1
Montant : %2
Type : %3
Adresse : %4
</translation>
    </message>
    <message>
        <source>Backup Wallet</source>
        <translation>Sauvegarder le porte-monnaie</translation>
    </message>
    <message>
        <source>Wallet Data (*.dat)</source>
        <translation>Données du porte-monnaie (*.dat)</translation>
    </message>
    <message>
        <source>Backup Failed</source>
        <translation>Échec de la sauvegarde</translation>
    </message>
    <message>
        <source>There was an error trying to save the wallet data to the new location.</source>
        <translation>Une erreur s&apos;est produite lors de l&apos;enregistrement des données du porte-monnaie au nouvel emplacement.</translation>
    </message>
    <message numerus="yes">
        <source>%n active connection(s) to Solvenar network</source>
        <translation>
            <numerusform>%n connexion active au réseau Solvenar</numerusform>
            <numerusform>%n connexions actives au réseau Solvenar</numerusform>
        </translation>
    </message>
    <message>
        <source>Mine Solvenars at %1 hashes per second</source>
        <translation>Mine des Solvenars à %1 hachages par seconde</translation>
    </message>
    <message>
        <source>Not mining Solvenars</source>
        <translation>Ne mine pas de Solvenars</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;unlocked&lt;/b&gt;</source>
        <translation>Le porte-monnaie est &lt;b&gt;chiffré&lt;/b&gt; et actuellement &lt;b&gt;déverrouillé&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;locked&lt;/b&gt;</source>
        <translation>Le porte-monnaie est &lt;b&gt;chiffré&lt;/b&gt; et actuellement &lt;b&gt;verrouillé&lt;/b&gt;</translation>
    </message>
    <message numerus="yes">
        <source>%n second(s) ago</source>
        <translation>
            <numerusform>il y a %n seconde</numerusform>
            <numerusform>il y a %n secondes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>il y a %n minute</numerusform>
            <numerusform>il y a %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>il y a %n heure</numerusform>
            <numerusform>il y a %n heures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>il y a %n jour</numerusform>
            <numerusform>il y a %n jours</numerusform>
        </translation>
    </message>
    <message>
        <source>Synchronizing with network...</source>
        <translation>Synchronisation avec le réseau...</translation>
    </message>
    <message numerus="yes">
        <source>~%n block(s) remaining</source>
        <translation>
            <numerusform>~%n bloc restant</numerusform>
            <numerusform>~%n blocs restants</numerusform>
        </translation>
    </message>
    <message>
        <source>Downloaded %1 of %2 blocks of transaction history (%3% done).</source>
        <translation>%1 blocs sur %2 de l&apos;historique des transactions téléchargés (%3% effectués).</translation>
    </message>
    <message>
        <source>Downloaded %1 blocks of transaction history.</source>
        <translation>%1 blocs de l&apos;historique des transactions téléchargés.</translation>
    </message>
    <message>
        <source>Difficulty %1.</source>
        <translation>Difficulté %1.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>À jour</translation>
    </message>
    <message>
        <source>Catching up...</source>
        <translation>Rattrapage en cours...</translation>
    </message>
    <message>
        <source>Last received block was generated %1.</source>
        <translation>Le dernier bloc reçu a été généré %1.</translation>
    </message>
</context>
<context>
    <name>TransactionDesc</name>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Ouvert pour %n bloc</numerusform>
            <numerusform>Ouvert pour %n blocs</numerusform>
        </translation>
    </message>
    <message>
        <source>Open until %1</source>
        <translation>Ouvert jusqu&apos;au %1</translation>
    </message>
    <message>
        <source>%1/offline</source>
        <translation>%1/hors ligne</translation>
    </message>
    <message>
        <source>%1/unconfirmed</source>
        <translation>%1/non confirmée</translation>
    </message>
    <message>
        <source>%1 confirmations</source>
        <translation>%1 confirmations</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>, has not been successfully broadcast yet</source>
        <translation>, n&apos;a pas encore été diffusée avec succès</translation>
    </message>
    <message numerus="yes">
        <source>, broadcast through %n node(s)</source>
        <translation>
            <numerusform>, diffusée par %n nœud</numerusform>
            <numerusform>, diffusée par %n nœuds</numerusform>
        </translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Generated</source>
        <translation>Générée</translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>To</source>
        <translation>À</translation>
    </message>
    <message>
        <source>own address</source>
        <translation>adresse personnelle</translation>
    </message>
    <message>
        <source>label</source>
        <translation>étiquette</translation>
    </message>
    <message>
        <source>Debit</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source>Credit</source>
        <translation>Crédit</translation>
    </message>
    <message numerus="yes">
        <source>matures in %n more block(s)</source>
        <translation>
            <numerusform>arrive à maturité dans %n bloc</numerusform>
            <numerusform>arrive à maturité dans %n blocs</numerusform>
        </translation>
    </message>
    <message>
        <source>not accepted</source>
        <translation>non acceptée</translation>
    </message>
    <message>
        <source>Transaction fee</source>
        <translation>Frais de transaction</translation>
    </message>
    <message>
        <source>Net amount</source>
        <translation>Montant net</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message>
        <source>Transaction ID</source>
        <translation>ID de la transaction</translation>
    </message>
    <message>
        <source>Generated coins must mature 90 blocks before they can be spent. When you generated this block, it was broadcast to the network to be added to the block chain. If it fails to get into the chain, its state will change to &quot;not accepted&quot; and it won&apos;t be spendable. This may occasionally happen if another node generates a block within a few seconds of yours.</source>
        <translation>Les pièces générées doivent mûrir pendant 90 blocs avant de pouvoir être dépensées. Quand vous avez généré ce bloc, il a été diffusé sur le réseau pour être ajouté à la chaîne de blocs. S&apos;il n&apos;entre pas dans la chaîne, son état passera à « non acceptée » et il ne pourra pas être dépensé. Cela peut arriver de temps en temps si un autre nœud génère un bloc quelques secondes après le vôtre.</translation>
    </message>
    <message>
        <source>Debug information</source>
        <translation>Informations de débogage</translation>
    </message>
    <message>
        <source>Transaction</source>
        <translation>Transaction</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Entrées</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>true</source>
        <translation>vrai</translation>
    </message>
    <message>
        <source>false</source>
        <translation>faux</translation>
    </message>
</context>
<context>
    <name>TransactionDescDialog</name>
    <message>
        <source>Transaction details</source>
        <translation>Détails de la transaction</translation>
    </message>
    <message>
        <source>This pane shows a detailed description of the transaction</source>
        <translation>Ce panneau affiche une description détaillée de la transaction</translation>
    </message>
</context>
<context>
    <name>TransactionTableModel</name>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Open until %1</source>
        <translation>Ouvert jusqu&apos;au %1</translation>
    </message>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Ouvert pour %n bloc</numerusform>
            <numerusform>Ouvert pour %n blocs</numerusform>
        </translation>
    </message>
    <message>
        <source>Offline (%1 confirmations)</source>
        <translation>Hors ligne (%1 confirmations)</translation>
    </message>
    <message>
        <source>Unconfirmed (%1 of %2 confirmations)</source>
        <translation>Non confirmée (%1 confirmations sur %2)</translation>
    </message>
    <message>
        <source>Confirmed (%1 confirmations)</source>
        <translation>Confirmée (%1 confirmations)</translation>
    </message>
    <message>
        <source>This block was not received by any other nodes and will probably not be accepted!</source>
        <translation>Ce bloc n&apos;a été reçu par aucun autre nœud et ne sera probablement pas accepté !</translation>
    </message>
    <message>
        <source>Generated but not accepted</source>
        <translation>Généré mais non accepté</translation>
    </message>
    <message numerus="yes">
        <source>Mined balance will be available when it matures in %n more block(s)</source>
        <translation>
            <numerusform>Le solde miné sera disponible quand il arrivera à maturité dans %n bloc</numerusform>
            <numerusform>Le solde miné sera disponible quand il arrivera à maturité dans %n blocs</numerusform>
        </translation>
    </message>
    <message>
        <source>Received with</source>
        <translation>Reçue avec</translation>
    </message>
    <message>
        <source>Received from</source>
        <translation>Reçue de</translation>
    </message>
    <message>
        <source>Sent to</source>
        <translation>Envoyée à</translation>
    </message>
    <message>
        <source>Payment to yourself</source>
        <translation>Paiement à vous-même</translation>
    </message>
    <message>
        <source>Mined</source>
        <translation>Minée</translation>
    </message>
    <message>
        <source>(n/a)</source>
        <translation>(n/d)</translation>
    </message>
    <message>
        <source>Transaction status. Hover over this field to show number of confirmations.</source>
        <translation>État de la transaction. Survolez ce champ pour afficher le nombre de confirmations.</translation>
    </message>
    <message>
        <source>Date and time that the transaction was received.</source>
        <translation>Date et heure de réception de la transaction.</translation>
    </message>
    <message>
        <source>Type of transaction.</source>
        <translation>Type de transaction.</translation>
    </message>
    <message>
        <source>Destination address of transaction.</source>
        <translation>Adresse de destination de la transaction.</translation>
    </message>
    <message>
        <source>Amount removed from or added to balance.</source>
        <translation>Montant retiré du solde ou ajouté à celui-ci.</translation>
    </message>
</context>
<context>
    <name>TransactionView</name>
    <message>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Aujourd&apos;hui</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Cette semaine</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Ce mois-ci</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Le mois dernier</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Cette année</translation>
    </message>
    <message>
        <source>Range...</source>
        <translation>Intervalle...</translation>
    </message>
    <message>
        <source>Received with</source>
        <translation>Reçue avec</translation>
    </message>
    <message>
        <source>Sent to</source>
        <translation>Envoyée à</translation>
    </message>
    <message>
        <source>To yourself</source>
        <translation>À vous-même</translation>
    </message>
    <message>
        <source>Mined</source>
        <translation>Minée</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Autres</translation>
    </message>
    <message>
        <source>Enter address or label to search</source>
        <translation>Saisissez une adresse ou une étiquette à rechercher</translation>
    </message>
    <message>
        <source>Min amount</source>
        <translation>Montant min.</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Copier l&apos;adresse</translation>
    </message>
    <message>
        <source>Copy label</source>
        <translation>Copier l&apos;étiquette</translation>
    </message>
    <message>
        <source>Copy amount</source>
        <translation>Copier le montant</translation>
    </message>
    <message>
        <source>Edit label</source>
        <translation>Modifier l&apos;étiquette</translation>
    </message>
    <message>
        <source>Show transaction details</source>
        <translation>Afficher les détails de la transaction</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Intervalle :</translation>
    </message>
    <message>
        <source>to</source>
        <translation>au</translation>
    </message>
    <message>
        <source>Export Transaction Data</source>
        <translation>Exporter les transactions</translation>
    </message>
    <message>
        <source>Comma separated file (*.csv)</source>
        <translation>Fichier séparé par des virgules (*.csv)</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Confirmée</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Étiquette</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Error exporting</source>
        <translation>Erreur lors de l&apos;exportation</translation>
    </message>
    <message>
        <source>Could not write to file %1.</source>
        <translation>Impossible d&apos;écrire dans le fichier %1.</translation>
    </message>
</context>
<context>
    <name>WalletModel</name>
    <message>
        <source>Sending...</source>
        <translation>Envoi en cours...</translation>
    </message>
</context>
<context>
    <name>talvern-core</name>
    <message>
        <source>Warning: Disk space is low</source>
        <translation>Attention : l&apos;espace disque est faible</translation>
    </message>
    <message>
        <source>Loading block index...</source>
        <translation>Chargement de l&apos;index des blocs...</translation>
    </message>
    <message>
        <source>Error loading blkindex.dat</source>
        <translation>Erreur lors du chargement de blkindex.dat</translation>
    </message>
    <message>
        <source>Specify configuration file (default: solvenar.conf)</source>
        <translation>Indiquer le fichier de configuration (par défaut : solvenar.conf)</translation>
    </message>
    <message>
        <source>Specify pid file (default: solvenard.pid)</source>
        <translation>Indiquer le fichier pid (par défaut : solvenard.pid)</translation>
    </message>
    <message>
        <source>Generate coins</source>
        <translation>Générer des pièces</translation>
    </message>
    <message>
        <source>Don&apos;t generate coins</source>
        <translation>Ne pas générer de pièces</translation>
    </message>
    <message>
        <source>Specify data directory</source>
        <translation>Indiquer le répertoire de données</translation>
    </message>
    <message>
        <source>Set database cache size in megabytes (default: 25)</source>
        <translation>Taille du cache de la base de données en mégaoctets (par défaut : 25)</translation>
    </message>
    <message>
        <source>Set database disk log size in megabytes (default: 100)</source>
        <translation>Taille du journal disque de la base de données en mégaoctets (par défaut : 100)</translation>
    </message>
    <message>
        <source>Specify connection timeout (in milliseconds)</source>
        <translation>Délai d&apos;attente des connexions (en millisecondes)</translation>
    </message>
    <message>
        <source>Connect through socks proxy</source>
        <translation>Se connecter par un proxy SOCKS</translation>
    </message>
    <message>
        <source>Select the version of socks proxy to use (4-5, default: 5)</source>
        <translation>Version du proxy SOCKS à utiliser (4-5, par défaut : 5)</translation>
    </message>
    <message>
        <source>Use proxy to reach tor hidden services (default: same as -proxy)</source>
        <translation>Utiliser un proxy pour joindre les services cachés Tor (par défaut : celui de -proxy)</translation>
    </message>
    <message>
        <source>Allow DNS lookups for -addnode, -seednode and -connect</source>
        <translation>Autoriser les résolutions DNS pour -addnode, -seednode et -connect</translation>
    </message>
    <message>
        <source>Listen for connections on &lt;port&gt; (default: 33112 or testnet: 32112)</source>
        <translation>Écouter les connexions sur &lt;port&gt; (par défaut : 33112, réseau de test : 32112)</translation>
    </message>
    <message>
        <source>Maintain at most &lt;n&gt; connections to peers (default: 125)</source>
        <translation>Garder au plus &lt;n&gt; connexions avec les pairs (par défaut : 125)</translation>
    </message>
    <message>
        <source>Add a node to connect to and attempt to keep the connection open</source>
        <translation>Ajouter un nœud auquel se connecter en essayant de garder la connexion ouverte</translation>
    </message>
    <message>
        <source>Connect only to the specified node(s)</source>
        <translation>Se connecter uniquement aux nœuds indiqués</translation>
    </message>
    <message>
        <source>Connect to a node to retrieve peer addresses, and disconnect</source>
        <translation>Se connecter à un nœud pour obtenir des adresses de pairs, puis se déconnecter</translation>
    </message>
    <message>
        <source>Specify your own public address</source>
        <translation>Indiquer votre propre adresse publique</translation>
    </message>
    <message>
        <source>Only connect to nodes in network &lt;net&gt; (IPv4, IPv6 or Tor)</source>
        <translation>Se connecter uniquement aux nœuds du réseau &lt;net&gt; (IPv4, IPv6 ou Tor)</translation>
    </message>
    <message>
        <source>Discover own IP address (default: 1 when listening and no -externalip)</source>
        <translation>Découvrir sa propre adresse IP (par défaut : 1 en écoute et sans -externalip)</translation>
    </message>
    <message>
        <source>Find peers using internet relay chat (default: 0)</source>
        <translation>Trouver des pairs par Internet Relay Chat (par défaut : 0)</translation>
    </message>
    <message>
        <source>Accept connections from outside (default: 1 if no -proxy or -connect)</source>
        <translation>Accepter les connexions venant de l&apos;extérieur (par défaut : 1 sans -proxy ni -connect)</translation>
    </message>
    <message>
        <source>Bind to given address. Use [host]:port notation for IPv6</source>
        <translation>Se lier à l&apos;adresse indiquée. Utiliser la notation [hôte]:port pour IPv6</translation>
    </message>
    <message>
        <source>Find peers using DNS lookup (default: 1 unless -connect)</source>
        <translation>Trouver des pairs par le DNS (par défaut : 1 sauf avec -connect)</translation>
    </message>
    <message>
        <source>Threshold for disconnecting misbehaving peers (default: 100)</source>
        <translation>Seuil de déconnexion des pairs qui se comportent mal (par défaut : 100)</translation>
    </message>
    <message>
        <source>Number of seconds to keep misbehaving peers from reconnecting (default: 86400)</source>
        <translation>Nombre de secondes pendant lesquelles les pairs qui se comportent mal ne peuvent pas se reconnecter (par défaut : 86400)</translation>
    </message>
    <message>
        <source>Maximum per-connection receive buffer, &lt;n&gt;*1000 bytes (default: 5000)</source>
        <translation>Tampon de réception maximal par connexion, &lt;n&gt;*1000 octets (par défaut : 5000)</translation>
    </message>
    <message>
        <source>Maximum per-connection send buffer, &lt;n&gt;*1000 bytes (default: 1000)</source>
        <translation>Tampon d&apos;envoi maximal par connexion, &lt;n&gt;*1000 octets (par défaut : 1000)</translation>
    </message>
    <message>
        <source>Use UPnP to map the listening port (default: 1 when listening)</source>
        <translation>Rediriger le port d&apos;écoute avec UPnP (par défaut : 1 en écoute)</translation>
    </message>
    <message>
        <source>Detach block and address databases. Increases shutdown time (default: 0)</source>
        <translation>Détacher les bases de données des blocs et des adresses. Allonge la fermeture (par défaut : 0)</translation>
    </message>
    <message>
        <source>Fee per KB to add to transactions you send</source>
        <translation>Frais par Ko à ajouter aux transactions que vous envoyez</translation>
    </message>
    <message>
        <source>When creating transactions, ignore inputs with value less than this (default: 0.0001)</source>
        <translation>Lors de la création de transactions, ignorer les entrées de valeur inférieure (par défaut : 0.0001)</translation>
    </message>
    <message>
        <source>Accept command line and JSON-RPC commands</source>
        <translation>Accepter les commandes de la ligne de commande et JSON-RPC</translation>
    </message>
    <message>
        <source>Use the test network</source>
        <translation>Utiliser le réseau de test</translation>
    </message>
    <message>
        <source>Output extra debugging information. Implies all other -debug* options</source>
        <translation>Afficher des informations de débogage supplémentaires. Implique toutes les autres options -debug*</translation>
    </message>
    <message>
        <source>Output extra network debugging information</source>
        <translation>Afficher des informations de débogage supplémentaires sur le réseau</translation>
    </message>
    <message>
        <source>Prepend debug output with timestamp</source>
        <translation>Faire précéder la sortie de débogage d&apos;un horodatage</translation>
    </message>
    <message>
        <source>Send trace/debug info to console instead of debug.log file</source>
        <translation>Envoyer les informations de trace et de débogage à la console au lieu du fichier debug.log</translation>
    </message>
    <message>
        <source>Send trace/debug info to debugger</source>
        <translation>Envoyer les informations de trace et de débogage au débogueur</translation>
    </message>
    <message>
        <source>Username for JSON-RPC connections</source>
        <translation>Nom d&apos;utilisateur des connexions JSON-RPC</translation>
    </message>
    <message>
        <source>Password for JSON-RPC connections</source>
        <translation>Mot de passe des connexions JSON-RPC</translation>
    </message>
    <message>
        <source>Listen for JSON-RPC connections on &lt;port&gt; (default: 33111)</source>
        <translation>Écouter les connexions JSON-RPC sur &lt;port&gt; (par défaut : 33111)</translation>
    </message>
    <message>
        <source>Allow JSON-RPC connections from specified IP address</source>
        <translation>Autoriser les connexions JSON-RPC depuis l&apos;adresse IP indiquée</translation>
    </message>
    <message>
        <source>Send commands to node running on &lt;ip&gt; (default: 127.0.0.1)</source>
        <translation>Envoyer des commandes au nœud qui tourne sur &lt;ip&gt; (par défaut : 127.0.0.1)</translation>
    </message>
    <message>
        <source>Execute command when the best block changes (%s in cmd is replaced by block hash)</source>
        <translation>Exécuter une commande quand le meilleur bloc change (%s dans cmd est remplacé par le hachage du bloc)</translation>
    </message>
    <message>
        <source>Upgrade wallet to latest format</source>
        <translation>Mettre le porte-monnaie au format le plus récent</translation>
    </message>
    <message>
        <source>Set key pool size to &lt;n&gt; (default: 100)</source>
        <translation>Taille de la réserve de clés : &lt;n&gt; (par défaut : 100)</translation>
    </message>
    <message>
        <source>Rescan the block chain for missing wallet transactions</source>
        <translation>Parcourir à nouveau la chaîne de blocs à la recherche des transactions manquantes du porte-monnaie</translation>
    </message>
    <message>
        <source>How many blocks to check at startup (default: 2500, 0 = all)</source>
        <translation>Nombre de blocs à vérifier au démarrage (par défaut : 2500, 0 = tous)</translation>
    </message>
    <message>
        <source>How thorough the block verification is (0-6, default: 1)</source>
        <translation>Rigueur de la vérification des blocs (0-6, par défaut : 1)</translation>
    </message>
    <message>
        <source>Imports blocks from external blk000?.dat file</source>
        <translation>Importe des blocs depuis un fichier externe blk000?.dat</translation>
    </message>
    <message>
        <source>This help message</source>
        <translation>Ce message d&apos;aide</translation>
    </message>
    <message>
        <source>Use OpenSSL (https) for JSON-RPC connections</source>
        <translation>Utiliser OpenSSL (https) pour les connexions JSON-RPC</translation>
    </message>
    <message>
        <source>Server certificate file (default: server.cert)</source>
        <translation>Fichier de certificat du serveur (par défaut : server.cert)</translation>
    </message>
    <message>
        <source>Server private key (default: server.pem)</source>
        <translation>Clé privée du serveur (par défaut : server.pem)</translation>
    </message>
    <message>
        <source>Acceptable ciphers (default: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</source>
        <translation>Chiffrements acceptés (par défaut : TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options :</translation>
    </message>
    <message>
        <source>
SSL options: (see the Talvern Wiki for SSL setup instructions)</source>
        <translation>
Options SSL : (voir le wiki Talvern pour les instructions de configuration de SSL)</translation>
    </message>
    <message>
        <source>Loading addresses...</source>
        <translation>Chargement des adresses...</translation>
    </message>
    <message>
        <source>Error: could not start node</source>
        <translation>Erreur : impossible de démarrer le nœud</translation>
    </message>
    <message>
        <source>Cannot obtain a lock on data directory %s.  Solvenar is probably already running.</source>
        <translation>Impossible de verrouiller le répertoire de données %s.  Solvenar est probablement déjà en cours d&apos;exécution.</translation>
    </message>
    <message>
        <source>Done loading</source>
        <translation>Chargement terminé</translation>
    </message>
    <message>
        <source>Solvenar</source>
        <translation>Solvenar</translation>
    </message>
    <message>
        <source>Unknown network specified in -onlynet: &apos;%s&apos;</source>
        <translation>Réseau inconnu indiqué dans -onlynet : « %s »</translation>
    </message>
    <message>
        <source>Invalid -proxy address: &apos;%s&apos;</source>
        <translation>Adresse -proxy non valide : « %s »</translation>
    </message>
    <message>
        <source>Invalid -tor address: &apos;%s&apos;</source>
        <translation>Adresse -tor non valide : « %s »</translation>
    </message>
    <message>
        <source>Cannot resolve -bind address: &apos;%s&apos;</source>
        <translation>Impossible de résoudre l&apos;adresse -bind : « %s »</translation>
    </message>
    <message>
        <source>Failed to listen on any port. Use -listen=0 if you want this.</source>
        <translation>Impossible d&apos;écouter sur un port. Utilisez -listen=0 si c&apos;est ce que vous voulez.</translation>
    </message>
    <message>
        <source>Cannot resolve -externalip address: &apos;%s&apos;</source>
        <translation>Impossible de résoudre l&apos;adresse -externalip : « %s »</translation>
    </message>
    <message>
        <source>Unknown -socks proxy version requested: %i</source>
        <translation>Version de proxy -socks demandée inconnue : %i</translation>
    </message>
    <message>
        <source>Invalid amount for -paytxfee=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Montant non valide pour -paytxfee=&lt;montant&gt; : « %s »</translation>
    </message>
    <message>
        <source>Warning: -paytxfee is set very high. This is the transaction fee you will pay if you send a transaction.</source>
        <translation>Attention : -paytxfee est réglé très haut. Ce sont les frais que vous paierez pour chaque transaction envoyée.</translation>
    </message>
    <message>
        <source>Invalid amount for -mininput=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Montant non valide pour -mininput=&lt;montant&gt; : « %s »</translation>
    </message>
    <message>
        <source>Warning: %d records of wallet.dat failed their check; the wallet may show wrong amounts.</source>
        <translation>Avertissement : %d enregistrements de wallet.dat ont échoué à leur vérification ; le porte-monnaie peut afficher des montants erronés.</translation>
    </message>
    <message>
        <source>Cannot downgrade wallet</source>
        <translation>Impossible de revenir à une version antérieure du porte-monnaie</translation>
    </message>
    <message>
        <source>Cannot initialize keypool</source>
        <translation>Impossible d&apos;initialiser la réserve de clés</translation>
    </message>
    <message>
        <source>Cannot write default address</source>
        <translation>Impossible d&apos;écrire l&apos;adresse par défaut</translation>
    </message>
    <message>
        <source>Rescanning...</source>
        <translation>Nouvelle analyse...</translation>
    </message>
    <message>
        <source>Loading wallet...</source>
        <translation>Chargement du porte-monnaie...</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet corrupted</source>
        <translation>Erreur lors du chargement de wallet.dat : porte-monnaie corrompu</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet requires newer version of Solvenar</source>
        <translation>Erreur lors du chargement de wallet.dat : le porte-monnaie nécessite une version plus récente de Solvenar</translation>
    </message>
    <message>
        <source>Wallet needed to be rewritten: restart Solvenar to complete</source>
        <translation>Le porte-monnaie a dû être réécrit : redémarrez Solvenar pour terminer</translation>
    </message>
    <message>
        <source>Error loading wallet.dat</source>
        <translation>Erreur lors du chargement de wallet.dat</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer. Solvenar is probably already running.</source>
        <translation>Impossible de se lier à %s sur cet ordinateur. Solvenar est probablement déjà en cours d&apos;exécution.</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer (bind returned error %d, %s)</source>
        <translation>Impossible de se lier à %s sur cet ordinateur (bind a renvoyé l&apos;erreur %d, %s)</translation>
    </message>
    <message>
        <source>Warning: Please check that your computer&apos;s date and time are correct.  If your clock is wrong Solvenar will not work properly.</source>
        <translation>Attention : vérifiez que la date et l&apos;heure de votre ordinateur sont correctes.  Si votre horloge est fausse, Solvenar ne fonctionnera pas correctement.</translation>
    </message>
    <message>
        <source>You must set rpcpassword=&lt;password&gt; in the configuration file:
%s
If the file does not exist, create it with owner-readable-only file permissions.</source>
        <translation>Vous devez définir rpcpassword=&lt;mot de passe&gt; dans le fichier de configuration :
%s
Si le fichier n&apos;existe pas, créez-le lisible par son seul propriétaire.</translation>
    </message>
    <message>
        <source>To use the %s option</source>
        <translation>Pour utiliser l&apos;option %s</translation>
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
        <translation>%s, vous devez définir un rpcpassword dans le fichier de configuration :
 %s
Il est conseillé d&apos;utiliser le mot de passe aléatoire suivant :
rpcuser=solvenarrpc
rpcpassword=%s
(vous n&apos;avez pas besoin de retenir ce mot de passe)
Si le fichier n&apos;existe pas, créez-le lisible par son seul propriétaire.
</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Invalid -rpcport: %s (the port must lie between 1 and 65535)</source>
        <translation>-rpcport non valide : %s (le port doit être compris entre 1 et 65535)</translation>
    </message>
    <message>
        <source>An error occured while setting up the RPC port %i for listening: %s</source>
        <translation>Une erreur est survenue lors de la mise en écoute du port RPC %i : %s</translation>
    </message>
    <message>
        <source>Error: Wallet locked, unable to create transaction  </source>
        <translation>Erreur : porte-monnaie verrouillé, impossible de créer la transaction  </translation>
    </message>
    <message>
        <source>Error: This transaction requires a transaction fee of at least %s because of its amount, complexity, or use of recently received funds  </source>
        <translation>Erreur : cette transaction nécessite des frais d&apos;au moins %s en raison de son montant, de sa complexité ou de l&apos;utilisation de fonds reçus récemment  </translation>
    </message>
    <message>
        <source>Error: Transaction creation failed  </source>
        <translation>Erreur : la création de la transaction a échoué  </translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Envoi en cours...</translation>
    </message>
    <message>
        <source>Error: The transaction was rejected.  This might happen if some of the coins in your wallet were already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as spent here.</source>
        <translation>Erreur : la transaction a été rejetée.  Cela peut arriver si certaines pièces de votre porte-monnaie ont déjà été dépensées, par exemple si vous avez utilisé une copie de wallet.dat et que des pièces ont été dépensées dans la copie sans être marquées comme dépensées ici.</translation>
    </message>
    <message>
        <source>Invalid amount</source>
        <translation>Montant non valide</translation>
    </message>
    <message>
        <source>Insufficient funds</source>
        <translation>Fonds insuffisants</translation>
    </message>
    <message>
        <source>Error: The transaction could not be written to the wallet file.</source>
        <translation>Erreur : la transaction n&apos;a pas pu être écrite dans le fichier du porte-monnaie.</translation>
    </message>
</context>
</TS>
