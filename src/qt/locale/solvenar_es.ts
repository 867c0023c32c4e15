<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Solvenar</source>
        <translation>Acerca de Solvenar</translation>
    </message>
    <message>
        <source>&lt;b&gt;Solvenar&lt;/b&gt; version</source>
        <translation>Versión de &lt;b&gt;Solvenar&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Solvenar developers

This is experimental software.

Distributed under the MIT/X11 software license, see the accompanying file COPYING or http://www.opensource.org/licenses/mit-license.php.

This product includes cryptographic software from the OpenSSL Project for use in the OpenSSL Toolkit (https://www.openssl.org/), the Berkeley DB database, the Boost libraries and the Qt toolkit, with thanks to their authors.</source>
        <translation>Copyright © 2026 Los desarrolladores de Solvenar

Este es un programa experimental.

Distribuido bajo la licencia de software MIT/X11; consulte el archivo adjunto COPYING o http://www.opensource.org/licenses/mit-license.php.

Este producto incluye software criptográfico del proyecto OpenSSL para su uso en el OpenSSL Toolkit (https://www.openssl.org/), la base de datos Berkeley DB, las bibliotecas Boost y el toolkit Qt, con agradecimiento a sus autores.</translation>
    </message>
</context>
<context>
    <name>AddressBookPage</name>
    <message>
        <source>Address Book</source>
        <translation>Libreta de direcciones</translation>
    </message>
    <message>
        <source>These are your Solvenar addresses for receiving payments. You may want to give a different one to each sender so you can keep track of who is paying you.</source>
        <translation>Estas son sus direcciones Solvenar para recibir pagos. Puede dar una distinta a cada remitente para saber quién le está pagando.</translation>
    </message>
    <message>
        <source>Double-click to edit address or label</source>
        <translation>Haga doble clic para editar la dirección o la etiqueta</translation>
    </message>
    <message>
        <source>Create a new address</source>
        <translation>Crear una dirección nueva</translation>
    </message>
    <message>
        <source>&amp;New Address</source>
        <translation>&amp;Nueva dirección</translation>
    </message>
    <message>
        <source>Copy the currently selected address to the system clipboard</source>
        <translation>Copiar la dirección seleccionada al portapapeles</translation>
    </message>
    <message>
        <source>&amp;Copy Address</source>
        <translation>&amp;Copiar dirección</translation>
    </message>
    <message>
        <source>Show &amp;QR Code</source>
        <translation>Mostrar código &amp;QR</translation>
    </message>
    <message>
        <source>Sign a message to prove you own a Talvern address</source>
        <translation>Firmar un mensaje para demostrar que es dueño de una dirección Talvern</translation>
    </message>
    <message>
        <source>&amp;Sign Message</source>
        <translation>&amp;Firmar mensaje</translation>
    </message>
    <message>
        <source>Verify a message to ensure it was signed with a specified Talvern address</source>
        <translation>Verificar un mensaje para asegurarse de que fue firmado con una dirección Talvern concreta</translation>
    </message>
    <message>
        <source>&amp;Verify Message</source>
        <translation>&amp;Verificar mensaje</translation>
    </message>
    <message>
        <source>Delete the currently selected address from the list. Only sending addresses can be deleted.</source>
        <translation>Borrar de la lista la dirección seleccionada. Solo se pueden borrar direcciones de envío.</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Borrar</translation>
    </message>
    <message>
        <source>Copy &amp;Label</source>
        <translation>Copiar &amp;etiqueta</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>E&amp;ditar</translation>
    </message>
    <message>
        <source>Export Address Book Data</source>
        <translation>Exportar la libreta de direcciones</translation>
    </message>
    <message>
        <source>Comma separated file (*.csv)</source>
        <translation>Archivo separado por comas (*.csv)</translation>
    </message>
    <message>
        <source>Error exporting</source>
        <translation>Error al exportar</translation>
    </message>
    <message>
        <source>Could not write to file %1.</source>
        <translation>No se pudo escribir en el archivo %1.</translation>
    </message>
</context>
<context>
    <name>AddressTableModel</name>
    <message>
        <source>Label</source>
        <translation>Etiqueta</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>(no label)</source>
        <translation>(sin etiqueta)</translation>
    </message>
</context>
<context>
    <name>AskPassphraseDialog</name>
    <message>
        <source>Passphrase Dialog</source>
        <translation>Frase de contraseña</translation>
    </message>
    <message>
        <source>Enter passphrase</source>
        <translation>Introduzca la frase de contraseña</translation>
    </message>
    <message>
        <source>New passphrase</source>
        <translation>Nueva frase de contraseña</translation>
    </message>
    <message>
        <source>Repeat new passphrase</source>
        <translation>Repita la nueva frase de contraseña</translation>
    </message>
    <message>
        <source>Warning: The Caps Lock key is on.</source>
        <translation>Aviso: la tecla Bloq Mayús está activada.</translation>
    </message>
    <message>
        <source>Enter the new passphrase to the wallet.&lt;br/&gt;Please use a passphrase of &lt;b&gt;10 or more random characters&lt;/b&gt;, or &lt;b&gt;eight or more words&lt;/b&gt;.</source>
        <translation>Introduzca la nueva frase de contraseña del monedero.&lt;br/&gt;Use una frase de &lt;b&gt;10 o más caracteres aleatorios&lt;/b&gt;, o de &lt;b&gt;ocho o más palabras&lt;/b&gt;.</translation>
    </message>
    <message>
        <source>Encrypt wallet</source>
        <translation>Cifrar el monedero</translation>
    </message>
    <message>
        <source>This operation needs your wallet passphrase to unlock the wallet.</source>
        <translation>Esta operación necesita la frase de contraseña para desbloquear el monedero.</translation>
    </message>
    <message>
        <source>Unlock wallet</source>
        <translation>Desbloquear el monedero</translation>
    </message>
    <message>
        <source>This operation needs your wallet passphrase to decrypt the wallet.</source>
        <translation>Esta operación necesita la frase de contraseña para descifrar el monedero.</translation>
    </message>
    <message>
        <source>Decrypt wallet</source>
        <translation>Descifrar el monedero</translation>
    </message>
    <message>
        <source>Change passphrase</source>
        <translation>Cambiar la frase de contraseña</translation>
    </message>
    <message>
        <source>Enter the old and new passphrase to the wallet.</source>
        <translation>Introduzca la frase de contraseña antigua y la nueva del monedero.</translation>
    </message>
    <message>
        <source>The passphrase contains the character U+0000, which cannot be used in a passphrase.</source>
        <translation>La frase de contraseña contiene el carácter U+0000, que no puede usarse en una frase de contraseña.</translation>
    </message>
    <message>
        <source>Confirm wallet encryption</source>
        <translation>Confirmar el cifrado del monedero</translation>
    </message>
    <message>
        <source>WARNING: If you encrypt your wallet and lose your passphrase, you will &lt;b&gt;LOSE ALL OF YOUR SOLVENARS&lt;/b&gt;!
Are you sure you wish to encrypt your wallet?</source>
        <translation>AVISO: si cifra su monedero y pierde la frase de contraseña, &lt;b&gt;PERDERÁ TODOS SUS SOLVENARS&lt;/b&gt;.
¿Seguro que desea cifrar su monedero?</translation>
    </message>
    <message>
        <source>Wallet encryption failed</source>
        <translation>Ha fallado el cifrado del monedero</translation>
    </message>
    <message>
        <source>The supplied passphrases do not match.</source>
        <translation>Las frases de contraseña introducidas no coinciden.</translation>
    </message>
    <message>
        <source>Wallet encrypted</source>
        <translation>Monedero cifrado</translation>
    </message>
    <message>
        <source>Solvenar will close now to finish the encryption process. Remember that encrypting your wallet cannot fully protect your solvenars from being stolen by malware infecting your computer.</source>
        <translation>Solvenar se cerrará ahora para terminar el cifrado. Recuerde que cifrar su monedero no protege del todo sus solvenars frente al robo por programas maliciosos que infecten su ordenador.</translation>
    </message>
    <message>
        <source>Wallet encryption failed due to an internal error. Your wallet was not encrypted.</source>
        <translation>El cifrado del monedero ha fallado por un error interno. Su monedero no se ha cifrado.</translation>
    </message>
    <message>
        <source>Wallet unlock failed</source>
        <translation>Ha fallado el desbloqueo del monedero</translation>
    </message>
    <message>
        <source>The passphrase entered for the wallet decryption was incorrect.</source>
        <translation>La frase de contraseña introducida para descifrar el monedero no es correcta.</translation>
    </message>
    <message>
        <source>Wallet decryption failed</source>
        <translation>Ha fallado el descifrado del monedero</translation>
    </message>
    <message>
        <source>Wallet decryption is not supported.</source>
        <translation>El descifrado del monedero no está disponible.</translation>
    </message>
    <message>
        <source>Wallet passphrase was successfully changed.</source>
        <translation>La frase de contraseña del monedero se ha cambiado correctamente.</translation>
    </message>
</context>
<context>
    <name>EditAddressDialog</name>
    <message>
        <source>Edit Address</source>
        <translation>Editar dirección</translation>
    </message>
    <message>
        <source>&amp;Label</source>
        <translation>&amp;Etiqueta</translation>
    </message>
    <message>
        <source>The label associated with this address book entry</source>
        <translation>La etiqueta asociada a esta entrada de la libreta de direcciones</translation>
    </message>
    <message>
        <source>&amp;Address</source>
        <translation>&amp;Dirección</translation>
    </message>
    <message>
        <source>The address associated with this address book entry. This can only be modified for sending addresses.</source>
        <translation>La dirección asociada a esta entrada de la libreta de direcciones. Solo puede modificarse en las direcciones de envío.</translation>
    </message>
    <message>
        <source>New receiving address</source>
        <translation>Nueva dirección de recepción</translation>
    </message>
    <message>
        <source>New sending address</source>
        <translation>Nueva dirección de envío</translation>
    </message>
    <message>
        <source>Edit receiving address</source>
        <translation>Editar dirección de recepción</translation>
    </message>
    <message>
        <source>Edit sending address</source>
        <translation>Editar dirección de envío</translation>
    </message>
    <message>
        <source>The entered address &quot;%1&quot; is not a valid Solvenar address.</source>
        <translation>La dirección introducida «%1» no es una dirección Solvenar válida.</translation>
    </message>
    <message>
        <source>The entered address &quot;%1&quot; is already in the address book.</source>
        <translation>La dirección introducida «%1» ya está en la libreta de direcciones.</translation>
    </message>
    <message>
        <source>Could not unlock wallet.</source>
        <translation>No se pudo desbloquear el monedero.</translation>
    </message>
    <message>
        <source>New key generation failed.</source>
        <translation>Ha fallado la generación de una clave nueva.</translation>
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
        <translation>versión</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Uso:</translation>
    </message>
    <message>
        <source>command-line options</source>
        <translation>opciones de la línea de órdenes</translation>
    </message>
    <message>
        <source>UI options</source>
        <translation>Opciones de la interfaz</translation>
    </message>
    <message>
        <source>Set language, for example &quot;de_DE&quot; (default: system locale)</source>
        <translation>Fijar el idioma, por ejemplo «de_DE» (por defecto: el idioma del sistema)</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Arrancar minimizado</translation>
    </message>
    <message>
        <source>Show splash screen on startup (default: 1)</source>
        <translation>Mostrar la pantalla de bienvenida al arrancar (por defecto: 1)</translation>
    </message>
</context>
<context>
    <name>MiningPage</name>
    <message>
        <source>Dig</source>
        <translation>Minería</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Threads</source>
        <translation>Hilos</translation>
    </message>
    <message>
        <source>Scantime</source>
        <translation>Tiempo de búsqueda</translation>
    </message>
    <message>
        <source>Start Dig</source>
        <translation>Empezar a minar</translation>
    </message>
    <message>
        <source>Solo Dig</source>
        <translation>Minar en solitario</translation>
    </message>
    <message>
        <source>Herd Dig</source>
        <translation>Minar en grupo (pool)</translation>
    </message>
    <message>
        <source>Debug Logging</source>
        <translation>Registro de depuración</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Speed: N/A</source>
        <translation>Velocidad: N/D</translation>
    </message>
    <message>
        <source>Accepted: 0 - Rejected: 0</source>
        <translation>Aceptadas: 0 - Rechazadas: 0</translation>
    </message>
    <message>
        <source>Share accepted</source>
        <translation>Participación aceptada</translation>
    </message>
    <message>
        <source>Share rejected</source>
        <translation>Participación rechazada</translation>
    </message>
    <message>
        <source>LONGPOLL detected a new block</source>
        <translation>LONGPOLL ha detectado un bloque nuevo</translation>
    </message>
    <message>
        <source>Miner didn&apos;t start properly. Try checking your settings.</source>
        <translation>El minero no arrancó correctamente. Compruebe sus ajustes.</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect. Please check your username and password.</source>
        <translation>No se pudo conectar. Compruebe su nombre de usuario y su contraseña.</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect. Please check pool server and port.</source>
        <translation>No se pudo conectar. Compruebe el servidor y el puerto del pool.</translation>
    </message>
    <message>
        <source>Couldn&apos;t communicate with server. Retrying in 30 seconds.</source>
        <translation>No se pudo comunicar con el servidor. Se reintentará dentro de 30 segundos.</translation>
    </message>
    <message>
        <source>Speed: %1 khash/sec - %2 thread(s)</source>
        <translation>Velocidad: %1 khash/s - %2 hilo(s)</translation>
    </message>
    <message>
        <source>Speed: ~%1 khash/sec - %2 thread(s)</source>
        <translation>Velocidad: ~%1 khash/s - %2 hilo(s)</translation>
    </message>
    <message>
        <source>Accepted: %1 (%3) - Rejected: %2 (%4)</source>
        <translation>Aceptadas: %1 (%3) - Rechazadas: %2 (%4)</translation>
    </message>
    <message>
        <source>Solo dig start</source>
        <translation>Minería en solitario iniciada</translation>
    </message>
    <message>
        <source>Dig start</source>
        <translation>Minería iniciada</translation>
    </message>
    <message>
        <source>No dig such fail</source>
        <translation>No se pudo iniciar la minería</translation>
    </message>
    <message>
        <source>Solo dig stop</source>
        <translation>Minería en solitario detenida</translation>
    </message>
    <message>
        <source>Dig exit</source>
        <translation>Minería terminada</translation>
    </message>
    <message>
        <source>Stop Dig</source>
        <translation>Detener la minería</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>&amp;Main</source>
        <translation>&amp;General</translation>
    </message>
    <message>
        <source>Optional transaction fee per kB that helps make sure your transactions are processed quickly. Most transactions are 1 kB. Fee 0.01 recommended.</source>
        <translation>Comisión de transacción opcional por kB, que ayuda a que sus transacciones se procesen con rapidez. La mayoría de las transacciones ocupan 1 kB. Se recomienda una comisión de 0.01.</translation>
    </message>
    <message>
        <source>Pay transaction &amp;fee</source>
        <translation>Pagar &amp;comisión de transacción</translation>
    </message>
    <message>
        <source>Automatically start Solvenar after logging in to the system.</source>
        <translation>Arrancar Solvenar automáticamente al iniciar sesión en el sistema.</translation>
    </message>
    <message>
        <source>&amp;Start Solvenar on system login</source>
        <translation>&amp;Arrancar Solvenar al iniciar sesión</translation>
    </message>
    <message>
        <source>Detach block and address databases at shutdown. This means they can be moved to another data directory, but it slows down shutdown. The wallet is always detached.</source>
        <translation>Desacoplar las bases de datos de bloques y de direcciones al cerrar. Así pueden moverse a otro directorio de datos, pero el cierre es más lento. El monedero se desacopla siempre.</translation>
    </message>
    <message>
        <source>&amp;Detach databases at shutdown</source>
        <translation>&amp;Desacoplar las bases de datos al cerrar</translation>
    </message>
    <message>
        <source>&amp;Network</source>
        <translation>&amp;Red</translation>
    </message>
    <message>
        <source>Automatically open the Solvenar client port on the router. This only works when your router supports UPnP and it is enabled.</source>
        <translation>Abrir automáticamente el puerto del cliente Solvenar en el router. Solo funciona si su router admite UPnP y lo tiene activado.</translation>
    </message>
    <message>
        <source>Map port using &amp;UPnP</source>
        <translation>Redirigir el puerto con &amp;UPnP</translation>
    </message>
    <message>
        <source>Connect to the Solvenar network through a SOCKS proxy (e.g. when connecting through Tor).</source>
        <translation>Conectarse a la red Solvenar a través de un proxy SOCKS (p. ej. al conectarse a través de Tor).</translation>
    </message>
    <message>
        <source>&amp;Connect through SOCKS proxy:</source>
        <translation>&amp;Conectarse a través de un proxy SOCKS:</translation>
    </message>
    <message>
        <source>Proxy &amp;IP:</source>
        <translation>&amp;IP del proxy:</translation>
    </message>
    <message>
        <source>IP address of the proxy (e.g. 127.0.0.1)</source>
        <translation>Dirección IP del proxy (p. ej. 127.0.0.1)</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Puerto:</translation>
    </message>
    <message>
        <source>Port of the proxy (e.g. 9050)</source>
        <translation>Puerto del proxy (p. ej. 9050)</translation>
    </message>
    <message>
        <source>SOCKS &amp;Version:</source>
        <translation>&amp;Versión de SOCKS:</translation>
    </message>
    <message>
        <source>SOCKS version of the proxy (e.g. 5)</source>
        <translation>Versión de SOCKS del proxy (p. ej. 5)</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Ventana</translation>
    </message>
    <message>
        <source>Show only a tray icon after minimizing the window.</source>
        <translation>Mostrar solo un icono en la bandeja del sistema al minimizar la ventana.</translation>
    </message>
    <message>
        <source>&amp;Minimize to the tray instead of the taskbar</source>
        <translation>&amp;Minimizar a la bandeja en vez de a la barra de tareas</translation>
    </message>
    <message>
        <source>Minimize instead of exit the application when the window is closed. When this option is enabled, the application will be closed only after selecting Quit in the menu.</source>
        <translation>Minimizar la aplicación en vez de salir al cerrar la ventana. Con esta opción activada, la aplicación solo se cerrará al elegir Salir en el menú.</translation>
    </message>
    <message>
        <source>M&amp;inimize on close</source>
        <translation>M&amp;inimizar al cerrar</translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation>&amp;Interfaz</translation>
    </message>
    <message>
        <source>User Interface &amp;language:</source>
        <translation>&amp;Idioma de la interfaz:</translation>
    </message>
    <message>
        <source>The user interface language can be set here. This setting will take effect after restarting Solvenar.</source>
        <translation>Aquí puede elegirse el idioma de la interfaz. El ajuste se aplicará al reiniciar Solvenar.</translation>
    </message>
    <message>
        <source>&amp;Unit to show amounts in:</source>
        <translation>&amp;Unidad en la que mostrar los importes:</translation>
    </message>
    <message>
        <source>Choose the default subdivision unit to show in the interface and when sending coins.</source>
        <translation>Elija la unidad que se mostrará por defecto en la interfaz y al enviar monedas.</translation>
    </message>
    <message>
        <source>Whether to show Solvenar addresses in the transaction list or not.</source>
        <translation>Si se muestran o no las direcciones Solvenar en la lista de transacciones.</translation>
    </message>
    <message>
        <source>&amp;Display addresses in transaction list</source>
        <translation>Mostrar las &amp;direcciones en la lista de transacciones</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>A&amp;plicar</translation>
    </message>
    <message>
        <source>default</source>
        <translation>por defecto</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>This setting will take effect after restarting Solvenar.</source>
        <translation>El ajuste se aplicará al reiniciar Solvenar.</translation>
    </message>
    <message>
        <source>The supplied proxy address is invalid.</source>
        <translation>La dirección de proxy indicada no es válida.</translation>
    </message>
</context>
<context>
    <name>OverviewPage</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation>Monedero</translation>
    </message>
    <message>
        <source>The displayed information may be out of date. Your wallet automatically synchronizes with the Solvenar network after a connection is established, but this process has not completed yet.</source>
        <translation>La información mostrada puede estar desactualizada. Su monedero se sincroniza automáticamente con la red Solvenar al establecer la conexión, pero el proceso aún no ha terminado.</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Saldo:</translation>
    </message>
    <message>
        <source>Your current balance</source>
        <translation>Su saldo actual</translation>
    </message>
    <message>
        <source>Unconfirmed:</source>
        <translation>Sin confirmar:</translation>
    </message>
    <message>
        <source>Total of transactions that have yet to be confirmed, and do not yet count toward the current balance</source>
        <translation>Total de las transacciones que aún deben confirmarse y que todavía no cuentan para el saldo actual</translation>
    </message>
    <message>
        <source>Immature:</source>
        <translation>Inmaduro:</translation>
    </message>
    <message>
        <source>Mined balance that has not yet matured</source>
        <translation>Saldo minado que aún no ha madurado</translation>
    </message>
    <message>
        <source>Number of transactions:</source>
        <translation>Número de transacciones:</translation>
    </message>
    <message>
        <source>Total number of transactions in wallet</source>
        <translation>Número total de transacciones en el monedero</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>&lt;b&gt;Recent transactions&lt;/b&gt;</source>
        <translation>&lt;b&gt;Transacciones recientes&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Out of sync</source>
        <translation>Sin sincronizar</translation>
    </message>
</context>
<context>
    <name>QRCodeDialog</name>
    <message>
        <source>QR Code Dialog</source>
        <translation>Código QR</translation>
    </message>
    <message>
        <source>Request Payment</source>
        <translation>Solicitar un pago</translation>
    </message>
    <message>
        <source>Amount:</source>
        <translation>Importe:</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>Etiqueta:</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>Mensaje:</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Guardar como...</translation>
    </message>
    <message>
        <source>The entered amount is invalid, please check.</source>
        <translation>El importe introducido no es válido; compruébelo.</translation>
    </message>
    <message>
        <source>Resulting URI too long, try to reduce the text for label / message.</source>
        <translation>La URI resultante es demasiado larga; acorte el texto de la etiqueta o del mensaje.</translation>
    </message>
    <message>
        <source>Error encoding URI into QR Code.</source>
        <translation>Error al codificar la URI en un código QR.</translation>
    </message>
    <message>
        <source>Save QR Code</source>
        <translation>Guardar código QR</translation>
    </message>
    <message>
        <source>PNG Images (*.png)</source>
        <translation>Imágenes PNG (*.png)</translation>
    </message>
    <message>
        <source>The QR code could not be saved to %1.</source>
        <translation>No se pudo guardar el código QR en %1.</translation>
    </message>
</context>
<context>
    <name>RPCConsole</name>
    <message>
        <source>Solvenar - Debug window</source>
        <translation>Solvenar - Ventana de depuración</translation>
    </message>
    <message>
        <source>&amp;Information</source>
        <translation>&amp;Información</translation>
    </message>
    <message>
        <source>Talvern Core</source>
        <translation>Talvern Core</translation>
    </message>
    <message>
        <source>Client name</source>
        <translation>Nombre del cliente</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <source>Client version</source>
        <translation>Versión del cliente</translation>
    </message>
    <message>
        <source>Using OpenSSL version</source>
        <translation>Versión de OpenSSL en uso</translation>
    </message>
    <message>
        <source>Build date</source>
        <translation>Fecha de compilación</translation>
    </message>
    <message>
        <source>Startup time</source>
        <translation>Hora de arranque</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Number of connections</source>
        <translation>Número de conexiones</translation>
    </message>
    <message>
        <source>On testnet</source>
        <translation>En la red de pruebas</translation>
    </message>
    <message>
        <source>Block chain</source>
        <translation>Cadena de bloques</translation>
    </message>
    <message>
        <source>Current number of blocks</source>
        <translation>Número actual de bloques</translation>
    </message>
    <message>
        <source>Estimated total blocks</source>
        <translation>Total estimado de bloques</translation>
    </message>
    <message>
        <source>Last block time</source>
        <translation>Hora del último bloque</translation>
    </message>
    <message>
        <source>Debug logfile</source>
        <translation>Registro de depuración</translation>
    </message>
    <message>
        <source>Open the Solvenar debug logfile from the current data directory. This can take a few seconds for large logfiles.</source>
        <translation>Abrir el registro de depuración de Solvenar del directorio de datos actual. Con registros grandes puede tardar unos segundos.</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Abrir</translation>
    </message>
    <message>
        <source>Command-line options</source>
        <translation>Opciones de la línea de órdenes</translation>
    </message>
    <message>
        <source>Show the Solvenar-Qt help message to get a list with possible Solvenar command-line options.</source>
        <translation>Mostrar la ayuda de Solvenar-Qt con la lista de opciones de la línea de órdenes de Solvenar.</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Mostrar</translation>
    </message>
    <message>
        <source>&amp;Console</source>
        <translation>&amp;Consola</translation>
    </message>
    <message>
        <source>Clear console</source>
        <translation>Limpiar la consola</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Welcome to the Solvenar RPC console.</source>
        <translation>Bienvenido a la consola RPC de Solvenar.</translation>
    </message>
    <message>
        <source>Use up and down arrows to navigate history, and &lt;b&gt;Ctrl-L&lt;/b&gt; to clear screen.</source>
        <translation>Use las flechas arriba y abajo para recorrer el historial y &lt;b&gt;Ctrl-L&lt;/b&gt; para limpiar la pantalla.</translation>
    </message>
    <message>
        <source>Type &lt;b&gt;help&lt;/b&gt; for an overview of available commands.</source>
        <translation>Escriba &lt;b&gt;help&lt;/b&gt; para ver un resumen de las órdenes disponibles.</translation>
    </message>
</context>
<context>
    <name>SendCoinsDialog</name>
    <message>
        <source>Send Coins</source>
        <translation>Enviar monedas</translation>
    </message>
    <message>
        <source>Send to multiple recipients at once</source>
        <translation>Enviar a varios destinatarios a la vez</translation>
    </message>
    <message>
        <source>&amp;Add Recipient</source>
        <translation>&amp;Añadir destinatario</translation>
    </message>
    <message>
        <source>Remove all transaction fields</source>
        <translation>Quitar todos los campos de la transacción</translation>
    </message>
    <message>
        <source>Clear &amp;All</source>
        <translation>Limpiar &amp;todo</translation>
    </message>
    <message>
        <source>Balance:</source>
        <translation>Saldo:</translation>
    </message>
    <message>
        <source>123.456 KOLT</source>
        <translation>123.456 KOLT</translation>
    </message>
    <message>
        <source>Confirm the send action</source>
        <translation>Confirmar el envío</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>&amp;Enviar</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt; to %2 (%3)</source>
        <translation>&lt;b&gt;%1&lt;/b&gt; a %2 (%3)</translation>
    </message>
    <message>
        <source>Confirm send coins</source>
        <translation>Confirmar el envío de monedas</translation>
    </message>
    <message>
        <source>Are you sure you want to send %1?</source>
        <translation>¿Seguro que desea enviar %1?</translation>
    </message>
    <message>
        <source> and </source>
        <translation> y </translation>
    </message>
    <message>
        <source>The recepient address is not valid, please recheck.</source>
        <translation>La dirección del destinatario no es válida; compruébela.</translation>
    </message>
    <message>
        <source>The amount to pay must be larger than 0.</source>
        <translation>El importe a pagar debe ser mayor que 0.</translation>
    </message>
    <message>
        <source>The amount exceeds your balance.</source>
        <translation>El importe supera su saldo.</translation>
    </message>
    <message>
        <source>The total exceeds your balance when the %1 transaction fee is included.</source>
        <translation>El total supera su saldo al incluir la comisión de transacción de %1.</translation>
    </message>
    <message>
        <source>Duplicate address found, can only send to each address once per send operation.</source>
        <translation>Dirección duplicada: solo se puede enviar una vez a cada dirección en cada envío.</translation>
    </message>
    <message>
        <source>Error: Transaction creation failed.</source>
        <translation>Error: no se pudo crear la transacción.</translation>
    </message>
    <message>
        <source>Error: The transaction was rejected. This might happen if some of the coins in your wallet were already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as spent here.</source>
        <translation>Error: la transacción ha sido rechazada. Esto puede ocurrir si algunas monedas de su monedero ya se gastaron, por ejemplo si usó una copia de wallet.dat y las monedas se gastaron en la copia pero aquí no constan como gastadas.</translation>
    </message>
</context>
<context>
    <name>SendCoinsEntry</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Pay &amp;To:</source>
        <translation>&amp;Pagar a:</translation>
    </message>
    <message>
        <source>The address to send the payment to  (e.g. mpXwg4jMtRhuSpVq4xS3HFHmCmWp9NyGKt)</source>
        <translation>La dirección a la que enviar el pago (p. ej. mpXwg4jMtRhuSpVq4xS3HFHmCmWp9NyGKt)</translation>
    </message>
    <message>
        <source>Choose address from address book</source>
        <translation>Elegir una dirección de la libreta de direcciones</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+A</translation>
    </message>
    <message>
        <source>Paste address from clipboard</source>
        <translation>Pegar una dirección del portapapeles</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Remove this recipient</source>
        <translation>Quitar este destinatario</translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation>&amp;Etiqueta:</translation>
    </message>
    <message>
        <source>Enter a label for this address to add it to your address book</source>
        <translation>Introduzca una etiqueta para esta dirección para añadirla a su libreta de direcciones</translation>
    </message>
    <message>
        <source>A&amp;mount:</source>
        <translation>I&amp;mporte:</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (starts with D)</source>
        <translation>Introduzca una dirección Solvenar (empieza por D)</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (starts with n)</source>
        <translation>Introduzca una dirección Solvenar (empieza por n)</translation>
    </message>
</context>
<context>
    <name>SignVerifyMessageDialog</name>
    <message>
        <source>Signatures - Sign / Verify a Message</source>
        <translation>Firmas - Firmar / verificar un mensaje</translation>
    </message>
    <message>
        <source>&amp;Sign Message</source>
        <translation>&amp;Firmar mensaje</translation>
    </message>
    <message>
        <source>You can sign messages with your addresses to prove you own them. Be careful not to sign anything vague, as phishing attacks may try to trick you into signing your identity over to them. Only sign fully-detailed statements you agree to.</source>
        <translation>Puede firmar mensajes con sus direcciones para demostrar que son suyas. No firme nada impreciso: los ataques de suplantación (phishing) pueden intentar engañarle para que les ceda su identidad con su firma. Firme solo declaraciones completas y detalladas con las que esté de acuerdo.</translation>
    </message>
    <message>
        <source>Choose an address from the address book</source>
        <translation>Elegir una dirección de la libreta de direcciones</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+A</translation>
    </message>
    <message>
        <source>Paste address from clipboard</source>
        <translation>Pegar una dirección del portapapeles</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Enter the message you want to sign here</source>
        <translation>Introduzca aquí el mensaje que desea firmar</translation>
    </message>
    <message>
        <source>Click &quot;Sign Message&quot; to generate signature</source>
        <translation>Pulse «Firmar mensaje» para generar la firma</translation>
    </message>
    <message>
        <source>Copy the current signature to the system clipboard</source>
        <translation>Copiar la firma actual al portapapeles</translation>
    </message>
    <message>
        <source>Sign the message to prove you own this Talvern address</source>
        <translation>Firmar el mensaje para demostrar que es dueño de esta dirección Talvern</translation>
    </message>
    <message>
        <source>Reset all sign message fields</source>
        <translation>Vaciar todos los campos de firma</translation>
    </message>
    <message>
        <source>Clear &amp;All</source>
        <translation>Limpiar &amp;todo</translation>
    </message>
    <message>
        <source>&amp;Verify Message</source>
        <translation>&amp;Verificar mensaje</translation>
    </message>
    <message>
        <source>Enter the signing address, message (ensure you copy line breaks, spaces, tabs, etc. exactly) and signature below to verify the message. Be careful not to read more into the signature than what is in the signed message itself, to avoid being tricked by a man-in-the-middle attack.</source>
        <translation>Introduzca abajo la dirección firmante, el mensaje (copie exactamente los saltos de línea, espacios, tabuladores, etc.) y la firma para verificar el mensaje. No atribuya a la firma más de lo que dice el propio mensaje firmado, para no caer en un ataque de intermediario (man-in-the-middle).</translation>
    </message>
    <message>
        <source>Verify the message to ensure it was signed with the specified Talvern address</source>
        <translation>Verificar el mensaje para asegurarse de que fue firmado con la dirección Talvern indicada</translation>
    </message>
    <message>
        <source>Reset all verify message fields</source>
        <translation>Vaciar todos los campos de verificación</translation>
    </message>
    <message>
        <source>Please check the address and try again.</source>
        <translation>Compruebe la dirección e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The entered address is invalid.</source>
        <translation>La dirección introducida no es válida.</translation>
    </message>
    <message>
        <source>The entered address does not refer to a key.</source>
        <translation>La dirección introducida no corresponde a ninguna clave.</translation>
    </message>
    <message>
        <source>The address to sign the message with</source>
        <translation>La dirección con la que firmar el mensaje</translation>
    </message>
    <message>
        <source>(e.g. %1)</source>
        <translation>(p. ej. %1)</translation>
    </message>
    <message>
        <source>The address the message was signed with</source>
        <translation>La dirección con la que se firmó el mensaje</translation>
    </message>
    <message>
        <source>Enter a Solvenar address (e.g. %1)</source>
        <translation>Introduzca una dirección Solvenar (p. ej. %1)</translation>
    </message>
    <message>
        <source>Enter Solvenar signature</source>
        <translation>Introduzca la firma Solvenar</translation>
    </message>
    <message>
        <source>Wallet unlock was canceled.</source>
        <translation>Se ha cancelado el desbloqueo del monedero.</translation>
    </message>
    <message>
        <source>Private key for the entered address is not available.</source>
        <translation>La clave privada de la dirección introducida no está disponible.</translation>
    </message>
    <message>
        <source>Message signing failed.</source>
        <translation>Ha fallado la firma del mensaje.</translation>
    </message>
    <message>
        <source>Message signed.</source>
        <translation>Mensaje firmado.</translation>
    </message>
    <message>
        <source>The signature could not be decoded.</source>
        <translation>No se pudo descodificar la firma.</translation>
    </message>
    <message>
        <source>Please check the signature and try again.</source>
        <translation>Compruebe la firma e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The signature did not match the message digest.</source>
        <translation>La firma no coincide con el resumen del mensaje.</translation>
    </message>
    <message>
        <source>Message verification failed.</source>
        <translation>Ha fallado la verificación del mensaje.</translation>
    </message>
    <message>
        <source>Message verified.</source>
        <translation>Mensaje verificado.</translation>
    </message>
</context>
<context>
    <name>TalvernGUI</name>
    <message>
        <source>A fatal error occured. Solvenar can no longer continue safely and will quit.</source>
        <translation>Se ha producido un error grave. Solvenar ya no puede continuar de forma segura y se cerrará.</translation>
    </message>
    <message>
        <source>Solvenar</source>
        <translation>Solvenar</translation>
    </message>
    <message>
        <source>Wallet</source>
        <translation>Monedero</translation>
    </message>
    <message>
        <source>&amp;Tolemar</source>
        <translation>&amp;Resumen</translation>
    </message>
    <message>
        <source>Show general overview of wallet</source>
        <translation>Mostrar un resumen general del monedero</translation>
    </message>
    <message>
        <source>&amp;Mining</source>
        <translation>&amp;Minería</translation>
    </message>
    <message>
        <source>Mining config</source>
        <translation>Ajustes de minería</translation>
    </message>
    <message>
        <source>&amp;Transactions</source>
        <translation>&amp;Transacciones</translation>
    </message>
    <message>
        <source>Browse transaction history</source>
        <translation>Examinar el historial de transacciones</translation>
    </message>
    <message>
        <source>&amp;Kolt Book</source>
        <translation>&amp;Libreta de direcciones</translation>
    </message>
    <message>
        <source>Edit the list of stored addresses and labels</source>
        <translation>Editar la lista de direcciones y etiquetas guardadas</translation>
    </message>
    <message>
        <source>&amp;Your Addresses</source>
        <translation>&amp;Sus direcciones</translation>
    </message>
    <message>
        <source>Show the list of addresses for receiving payments</source>
        <translation>Mostrar la lista de direcciones para recibir pagos</translation>
    </message>
    <message>
        <source>&amp;Send KOLT</source>
        <translation>&amp;Enviar KOLT</translation>
    </message>
    <message>
        <source>Send coins to a Solvenar address</source>
        <translation>Enviar monedas a una dirección Solvenar</translation>
    </message>
    <message>
        <source>Sign &amp;message...</source>
        <translation>Firmar &amp;mensaje...</translation>
    </message>
    <message>
        <source>Sign a message to prove you own a Talvern address</source>
        <translation>Firmar un mensaje para demostrar que es dueño de una dirección Talvern</translation>
    </message>
    <message>
        <source>&amp;Verify message...</source>
        <translation>&amp;Verificar mensaje...</translation>
    </message>
    <message>
        <source>Verify a message to ensure it was signed with a specified Solvenar address</source>
        <translation>Verificar un mensaje para asegurarse de que fue firmado con una dirección Solvenar concreta</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation>Salir de la aplicación</translation>
    </message>
    <message>
        <source>&amp;About Solvenar</source>
        <translation>&amp;Acerca de Solvenar</translation>
    </message>
    <message>
        <source>Show information about Solvenar</source>
        <translation>Mostrar información sobre Solvenar</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>Acerca de &amp;Qt</translation>
    </message>
    <message>
        <source>Show information about Qt</source>
        <translation>Mostrar información sobre Qt</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Opciones...</translation>
    </message>
    <message>
        <source>Modify configuration options for Solvenar</source>
        <translation>Modificar las opciones de configuración de Solvenar</translation>
    </message>
    <message>
        <source>Show/Hide &amp;Solvenar</source>
        <translation>Mostrar/ocultar &amp;Solvenar</translation>
    </message>
    <message>
        <source>Show or hide the Solvenar window</source>
        <translation>Mostrar u ocultar la ventana de Solvenar</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportar...</translation>
    </message>
    <message>
        <source>Export the data in the current tab to a file</source>
        <translation>Exportar a un archivo los datos de la pestaña actual</translation>
    </message>
    <message>
        <source>&amp;Encrypt Wallet...</source>
        <translation>&amp;Cifrar el monedero...</translation>
    </message>
    <message>
        <source>Encrypt or decrypt wallet</source>
        <translation>Cifrar o descifrar el monedero</translation>
    </message>
    <message>
        <source>&amp;Backup Wallet...</source>
        <translation>Copia de &amp;seguridad del monedero...</translation>
    </message>
    <message>
        <source>Backup wallet to another location</source>
        <translation>Hacer una copia de seguridad del monedero en otro lugar</translation>
    </message>
    <message>
        <source>&amp;Change Passphrase...</source>
        <translation>Cambiar la &amp;frase de contraseña...</translation>
    </message>
    <message>
        <source>Change the passphrase used for wallet encryption</source>
        <translation>Cambiar la frase de contraseña del cifrado del monedero</translation>
    </message>
    <message>
        <source>&amp;Debug window</source>
        <translation>Ventana de &amp;depuración</translation>
    </message>
    <message>
        <source>Open debugging and diagnostic console</source>
        <translation>Abrir la consola de depuración y diagnóstico</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Configuración</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>Tabs toolbar</source>
        <translation>Barra de pestañas</translation>
    </message>
    <message>
        <source>Actions toolbar</source>
        <translation>Barra de acciones</translation>
    </message>
    <message>
        <source>Solvenar client</source>
        <translation>Cliente Solvenar</translation>
    </message>
    <message>
        <source>[testnet]</source>
        <translation>[red de pruebas]</translation>
    </message>
    <message>
        <source>URI handling</source>
        <translation>Tratamiento de la URI</translation>
    </message>
    <message>
        <source>URI can not be parsed! This can be caused by an invalid Solvenar address or malformed URI parameters.</source>
        <translation>¡No se puede interpretar la URI! Puede deberse a una dirección Solvenar no válida o a parámetros de URI mal formados.</translation>
    </message>
    <message>
        <source>This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the nodes that process your transaction and helps to support the network.  Do you want to pay the fee?</source>
        <translation>Esta transacción supera el límite de tamaño.  Aun así puede enviarla pagando una comisión de %1, que va a los nodos que procesan su transacción y ayuda a mantener la red.  ¿Desea pagar la comisión?</translation>
    </message>
    <message>
        <source>Confirm transaction fee</source>
        <translation>Confirmar la comisión de transacción</translation>
    </message>
    <message>
        <source>Sent transaction</source>
        <translation>Transacción enviada</translation>
    </message>
    <message>
        <source>Incoming transaction</source>
        <translation>Transacción entrante</translation>
    </message>
    <message>
        <source>Date: %1
Amount: %2
Type: %3
Address: %4
</source>
        <translation>Fecha: %1
Importe: %2
Tipo: %3
Dirección: %4
</translation>
    </message>
    <message>
        <source>Backup Wallet</source>
        <translation>Copia de seguridad del monedero</translation>
    </message>
    <message>
        <source>Wallet Data (*.dat)</source>
        <translation>Datos del monedero (*.dat)</translation>
    </message>
    <message>
        <source>Backup Failed</source>
        <translation>Ha fallado la copia de seguridad</translation>
    </message>
    <message>
        <source>There was an error trying to save the wallet data to the new location.</source>
        <translation>Se produjo un error al guardar los datos del monedero en el nuevo lugar.</translation>
    </message>
    <message numerus="yes">
        <source>%n active connection(s) to Solvenar network</source>
        <translation>
            <numerusform>%n conexión activa con la red Solvenar</numerusform>
            <numerusform>%n conexiones activas con la red Solvenar</numerusform>
        </translation>
    </message>
    <message>
        <source>Mine Solvenars at %1 hashes per second</source>
        <translation>Minando Solvenars a %1 hashes por segundo</translation>
    </message>
    <message>
        <source>Not mining Solvenars</source>
        <translation>No se están minando Solvenars</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;unlocked&lt;/b&gt;</source>
        <translation>El monedero está &lt;b&gt;cifrado&lt;/b&gt; y ahora mismo &lt;b&gt;desbloqueado&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Wallet is &lt;b&gt;encrypted&lt;/b&gt; and currently &lt;b&gt;locked&lt;/b&gt;</source>
        <translation>El monedero está &lt;b&gt;cifrado&lt;/b&gt; y ahora mismo &lt;b&gt;bloqueado&lt;/b&gt;</translation>
    </message>
    <message numerus="yes">
        <source>%n second(s) ago</source>
        <translation>
            <numerusform>hace %n segundo</numerusform>
            <numerusform>hace %n segundos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>hace %n minuto</numerusform>
            <numerusform>hace %n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>hace %n hora</numerusform>
            <numerusform>hace %n horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>hace %n día</numerusform>
            <numerusform>hace %n días</numerusform>
        </translation>
    </message>
    <message>
        <source>Synchronizing with network...</source>
        <translation>Sincronizando con la red...</translation>
    </message>
    <message numerus="yes">
        <source>~%n block(s) remaining</source>
        <translation>
            <numerusform>queda ~%n bloque</numerusform>
            <numerusform>quedan ~%n bloques</numerusform>
        </translation>
    </message>
    <message>
        <source>Downloaded %1 of %2 blocks of transaction history (%3% done).</source>
        <translation>Descargados %1 de %2 bloques del historial de transacciones (%3% completado).</translation>
    </message>
    <message>
        <source>Downloaded %1 blocks of transaction history.</source>
        <translation>Descargados %1 bloques del historial de transacciones.</translation>
    </message>
    <message>
        <source>Difficulty %1.</source>
        <translation>Dificultad %1.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Al día</translation>
    </message>
    <message>
        <source>Catching up...</source>
        <translation>Poniéndose al día...</translation>
    </message>
    <message>
        <source>Last received block was generated %1.</source>
        <translation>El último bloque recibido se generó %1.</translation>
    </message>
</context>
<context>
    <name>TransactionDesc</name>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Abierta durante %n bloque</numerusform>
            <numerusform>Abierta durante %n bloques</numerusform>
        </translation>
    </message>
    <message>
        <source>Open until %1</source>
        <translation>Abierta hasta %1</translation>
    </message>
    <message>
        <source>%1/offline</source>
        <translation>%1/sin conexión</translation>
    </message>
    <message>
        <source>%1/unconfirmed</source>
        <translation>%1/sin confirmar</translation>
    </message>
    <message>
        <source>%1 confirmations</source>
        <translation>%1 confirmaciones</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>, has not been successfully broadcast yet</source>
        <translation>, todavía no se ha difundido correctamente</translation>
    </message>
    <message numerus="yes">
        <source>, broadcast through %n node(s)</source>
        <translation>
            <numerusform>, difundida a través de %n nodo</numerusform>
            <numerusform>, difundida a través de %n nodos</numerusform>
        </translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Generated</source>
        <translation>Generada</translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Para</translation>
    </message>
    <message>
        <source>own address</source>
        <translation>dirección propia</translation>
    </message>
    <message>
        <source>label</source>
        <translation>etiqueta</translation>
    </message>
    <message>
        <source>Debit</source>
        <translation>Débito</translation>
    </message>
    <message>
        <source>Credit</source>
        <translation>Crédito</translation>
    </message>
    <message numerus="yes">
        <source>matures in %n more block(s)</source>
        <translation>
            <numerusform>madura dentro de %n bloque</numerusform>
            <numerusform>madura dentro de %n bloques</numerusform>
        </translation>
    </message>
    <message>
        <source>not accepted</source>
        <translation>no aceptada</translation>
    </message>
    <message>
        <source>Transaction fee</source>
        <translation>Comisión de transacción</translation>
    </message>
    <message>
        <source>Net amount</source>
        <translation>Importe neto</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Transaction ID</source>
        <translation>ID de la transacción</translation>
    </message>
    <message>
        <source>Generated coins must mature 90 blocks before they can be spent. When you generated this block, it was broadcast to the network to be added to the block chain. If it fails to get into the chain, its state will change to &quot;not accepted&quot; and it won&apos;t be spendable. This may occasionally happen if another node generates a block within a few seconds of yours.</source>
        <translation>Las monedas generadas deben madurar 90 bloques antes de poder gastarse. Cuando generó este bloque, se difundió a la red para añadirlo a la cadena de bloques. Si no llega a entrar en la cadena, su estado cambiará a «no aceptada» y no podrá gastarse. Esto puede ocurrir de vez en cuando si otro nodo genera un bloque pocos segundos después que usted.</translation>
    </message>
    <message>
        <source>Debug information</source>
        <translation>Información de depuración</translation>
    </message>
    <message>
        <source>Transaction</source>
        <translation>Transacción</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Entradas</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Importe</translation>
    </message>
    <message>
        <source>true</source>
        <translation>verdadero</translation>
    </message>
    <message>
        <source>false</source>
        <translation>falso</translation>
    </message>
</context>
<context>
    <name>TransactionDescDialog</name>
    <message>
        <source>Transaction details</source>
        <translation>Detalles de la transacción</translation>
    </message>
    <message>
        <source>This pane shows a detailed description of the transaction</source>
        <translation>Este panel muestra una descripción detallada de la transacción</translation>
    </message>
</context>
<context>
    <name>TransactionTableModel</name>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Importe</translation>
    </message>
    <message>
        <source>Open until %1</source>
        <translation>Abierta hasta %1</translation>
    </message>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Abierta durante %n bloque</numerusform>
            <numerusform>Abierta durante %n bloques</numerusform>
        </translation>
    </message>
    <message>
        <source>Offline (%1 confirmations)</source>
        <translation>Sin conexión (%1 confirmaciones)</translation>
    </message>
    <message>
        <source>Unconfirmed (%1 of %2 confirmations)</source>
        <translation>Sin confirmar (%1 de %2 confirmaciones)</translation>
    </message>
    <message>
        <source>Confirmed (%1 confirmations)</source>
        <translation>Confirmada (%1 confirmaciones)</translation>
    </message>
    <message>
        <source>This block was not received by any other nodes and will probably not be accepted!</source>
        <translation>¡Ningún otro nodo ha recibido este bloque y probablemente no será aceptado!</translation>
    </message>
    <message>
        <source>Generated but not accepted</source>
        <translation>Generado pero no aceptado</translation>
    </message>
    <message numerus="yes">
        <source>Mined balance will be available when it matures in %n more block(s)</source>
        <translation>
            <numerusform>El saldo minado estará disponible cuando madure dentro de %n bloque</numerusform>
            <numerusform>El saldo minado estará disponible cuando madure dentro de %n bloques</numerusform>
        </translation>
    </message>
    <message>
        <source>Received with</source>
        <translation>Recibida con</translation>
    </message>
    <message>
        <source>Received from</source>
        <translation>Recibida de</translation>
    </message>
    <message>
        <source>Sent to</source>
        <translation>Enviada a</translation>
    </message>
    <message>
        <source>Payment to yourself</source>
        <translation>Pago a usted mismo</translation>
    </message>
    <message>
        <source>Mined</source>
        <translation>Minada</translation>
    </message>
    <message>
        <source>(n/a)</source>
        <translation>(n/d)</translation>
    </message>
    <message>
        <source>Transaction status. Hover over this field to show number of confirmations.</source>
        <translation>Estado de la transacción. Pase el ratón por este campo para ver el número de confirmaciones.</translation>
    </message>
    <message>
        <source>Date and time that the transaction was received.</source>
        <translation>Fecha y hora en que se recibió la transacción.</translation>
    </message>
    <message>
        <source>Type of transaction.</source>
        <translation>Tipo de transacción.</translation>
    </message>
    <message>
        <source>Destination address of transaction.</source>
        <translation>Dirección de destino de la transacción.</translation>
    </message>
    <message>
        <source>Amount removed from or added to balance.</source>
        <translation>Importe restado del saldo o sumado a él.</translation>
    </message>
</context>
<context>
    <name>TransactionView</name>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Este mes</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>El mes pasado</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Este año</translation>
    </message>
    <message>
        <source>Range...</source>
        <translation>Intervalo...</translation>
    </message>
    <message>
        <source>Received with</source>
        <translation>Recibida con</translation>
    </message>
    <message>
        <source>Sent to</source>
        <translation>Enviada a</translation>
    </message>
    <message>
        <source>To yourself</source>
        <translation>A usted mismo</translation>
    </message>
    <message>
        <source>Mined</source>
        <translation>Minada</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otras</translation>
    </message>
    <message>
        <source>Enter address or label to search</source>
        <translation>Introduzca una dirección o etiqueta para buscar</translation>
    </message>
    <message>
        <source>Min amount</source>
        <translation>Importe mínimo</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Copiar dirección</translation>
    </message>
    <message>
        <source>Copy label</source>
        <translation>Copiar etiqueta</translation>
    </message>
    <message>
        <source>Copy amount</source>
        <translation>Copiar importe</translation>
    </message>
    <message>
        <source>Edit label</source>
        <translation>Editar etiqueta</translation>
    </message>
    <message>
        <source>Show transaction details</source>
        <translation>Mostrar los detalles de la transacción</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Intervalo:</translation>
    </message>
    <message>
        <source>to</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Export Transaction Data</source>
        <translation>Exportar las transacciones</translation>
    </message>
    <message>
        <source>Comma separated file (*.csv)</source>
        <translation>Archivo separado por comas (*.csv)</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Confirmada</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etiqueta</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Importe</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Error exporting</source>
        <translation>Error al exportar</translation>
    </message>
    <message>
        <source>Could not write to file %1.</source>
        <translation>No se pudo escribir en el archivo %1.</translation>
    </message>
</context>
<context>
    <name>WalletModel</name>
    <message>
        <source>Sending...</source>
        <translation>Enviando...</translation>
    </message>
</context>
<context>
    <name>talvern-core</name>
    <message>
        <source>Warning: Disk space is low</source>
        <translation>Aviso: queda poco espacio en el disco</translation>
    </message>
    <message>
        <source>Loading block index...</source>
        <translation>Cargando el índice de bloques...</translation>
    </message>
    <message>
        <source>Error loading blkindex.dat</source>
        <translation>Error al cargar blkindex.dat</translation>
    </message>
    <message>
        <source>Specify configuration file (default: solvenar.conf)</source>
        <translation>Indicar el archivo de configuración (por defecto: solvenar.conf)</translation>
    </message>
    <message>
        <source>Specify pid file (default: solvenard.pid)</source>
        <translation>Indicar el archivo pid (por defecto: solvenard.pid)</translation>
    </message>
    <message>
        <source>Generate coins</source>
        <translation>Generar monedas</translation>
    </message>
    <message>
        <source>Don&apos;t generate coins</source>
        <translation>No generar monedas</translation>
    </message>
    <message>
        <source>Specify data directory</source>
        <translation>Indicar el directorio de datos</translation>
    </message>
    <message>
        <source>Set database cache size in megabytes (default: 25)</source>
        <translation>Tamaño de la caché de la base de datos en megabytes (por defecto: 25)</translation>
    </message>
    <message>
        <source>Set database disk log size in megabytes (default: 100)</source>
        <translation>Tamaño del registro en disco de la base de datos en megabytes (por defecto: 100)</translation>
    </message>
    <message>
        <source>Specify connection timeout (in milliseconds)</source>
        <translation>Tiempo de espera de las conexiones (en milisegundos)</translation>
    </message>
    <message>
        <source>Connect through socks proxy</source>
        <translation>Conectarse a través de un proxy SOCKS</translation>
    </message>
    <message>
        <source>Select the version of socks proxy to use (4-5, default: 5)</source>
        <translation>Versión del proxy SOCKS que se usará (4-5, por defecto: 5)</translation>
    </message>
    <message>
        <source>Use proxy to reach tor hidden services (default: same as -proxy)</source>
        <translation>Usar un proxy para llegar a los servicios ocultos de Tor (por defecto: el de -proxy)</translation>
    </message>
    <message>
        <source>Allow DNS lookups for -addnode, -seednode and -connect</source>
        <translation>Permitir búsquedas DNS para -addnode, -seednode y -connect</translation>
    </message>
    <message>
        <source>Listen for connections on &lt;port&gt; (default: 33112 or testnet: 32112)</source>
        <translation>Escuchar conexiones en &lt;puerto&gt; (por defecto: 33112, red de pruebas: 32112)</translation>
    </message>
    <message>
        <source>Maintain at most &lt;n&gt; connections to peers (default: 125)</source>
        <translation>Mantener como máximo &lt;n&gt; conexiones con pares (por defecto: 125)</translation>
    </message>
    <message>
        <source>Add a node to connect to and attempt to keep the connection open</source>
        <translation>Añadir un nodo al que conectarse e intentar mantener la conexión abierta</translation>
    </message>
    <message>
        <source>Connect only to the specified node(s)</source>
        <translation>Conectarse solo a los nodos indicados</translation>
    </message>
    <message>
        <source>Connect to a node to retrieve peer addresses, and disconnect</source>
        <translation>Conectarse a un nodo para obtener direcciones de pares y desconectarse</translation>
    </message>
    <message>
        <source>Specify your own public address</source>
        <translation>Indicar su propia dirección pública</translation>
    </message>
    <message>
        <source>Only connect to nodes in network &lt;net&gt; (IPv4, IPv6 or Tor)</source>
        <translation>Conectarse solo a nodos de la red &lt;net&gt; (IPv4, IPv6 o Tor)</translation>
    </message>
    <message>
        <source>Discover own IP address (default: 1 when listening and no -externalip)</source>
        <translation>Descubrir la dirección IP propia (por defecto: 1 si se escucha y no hay -externalip)</translation>
    </message>
    <message>
        <source>Find peers using internet relay chat (default: 0)</source>
        <translation>Buscar pares mediante Internet Relay Chat (por defecto: 0)</translation>
    </message>
    <message>
        <source>Accept connections from outside (default: 1 if no -proxy or -connect)</source>
        <translation>Aceptar conexiones desde fuera (por defecto: 1 sin -proxy ni -connect)</translation>
    </message>
    <message>
        <source>Bind to given address. Use [host]:port notation for IPv6</source>
        <translation>Vincular a la dirección indicada. Use la notación [host]:puerto para IPv6</translation>
    </message>
    <message>
        <source>Find peers using DNS lookup (default: 1 unless -connect)</source>
        <translation>Buscar pares mediante DNS (por defecto: 1 salvo con -connect)</translation>
    </message>
    <message>
        <source>Threshold for disconnecting misbehaving peers (default: 100)</source>
        <translation>Umbral para desconectar pares que se comportan mal (por defecto: 100)</translation>
    </message>
    <message>
        <source>Number of seconds to keep misbehaving peers from reconnecting (default: 86400)</source>
        <translation>Segundos durante los que los pares que se comportan mal no pueden volver a conectarse (por defecto: 86400)</translation>
    </message>
    <message>
        <source>Maximum per-connection receive buffer, &lt;n&gt;*1000 bytes (default: 5000)</source>
        <translation>Búfer de recepción máximo por conexión, &lt;n&gt;*1000 bytes (por defecto: 5000)</translation>
    </message>
    <message>
        <source>Maximum per-connection send buffer, &lt;n&gt;*1000 bytes (default: 1000)</source>
        <translation>Búfer de envío máximo por conexión, &lt;n&gt;*1000 bytes (por defecto: 1000)</translation>
    </message>
    <message>
        <source>Use UPnP to map the listening port (default: 1 when listening)</source>
        <translation>Redirigir el puerto de escucha con UPnP (por defecto: 1 si se escucha)</translation>
    </message>
    <message>
        <source>Detach block and address databases. Increases shutdown time (default: 0)</source>
        <translation>Desacoplar las bases de datos de bloques y de direcciones. Alarga el cierre (por defecto: 0)</translation>
    </message>
    <message>
        <source>Fee per KB to add to transactions you send</source>
        <translation>Comisión por KB que se añade a las transacciones que envía</translation>
    </message>
    <message>
        <source>When creating transactions, ignore inputs with value less than this (default: 0.0001)</source>
        <translation>Al crear transacciones, ignorar las entradas de valor inferior a este (por defecto: 0.0001)</translation>
    </message>
    <message>
        <source>Accept command line and JSON-RPC commands</source>
        <translation>Aceptar órdenes de la línea de órdenes y de JSON-RPC</translation>
    </message>
    <message>
        <source>Use the test network</source>
        <translation>Usar la red de pruebas</translation>
    </message>
    <message>
        <source>Output extra debugging information. Implies all other -debug* options</source>
        <translation>Mostrar información de depuración adicional. Implica todas las demás opciones -debug*</translation>
    </message>
    <message>
        <source>Output extra network debugging information</source>
        <translation>Mostrar información adicional de depuración de la red</translation>
    </message>
    <message>
        <source>Prepend debug output with timestamp</source>
        <translation>Anteponer una marca de tiempo a la salida de depuración</translation>
    </message>
    <message>
        <source>Send trace/debug info to console instead of debug.log file</source>
        <translation>Enviar la información de traza y depuración a la consola en vez de al archivo debug.log</translation>
    </message>
    <message>
        <source>Send trace/debug info to debugger</source>
        <translation>Enviar la información de traza y depuración al depurador</translation>
    </message>
    <message>
        <source>Username for JSON-RPC connections</source>
        <translation>Nombre de usuario para las conexiones JSON-RPC</translation>
    </message>
    <message>
        <source>Password for JSON-RPC connections</source>
        <translation>Contraseña para las conexiones JSON-RPC</translation>
    </message>
    <message>
        <source>Listen for JSON-RPC connections on &lt;port&gt; (default: 33111)</source>
        <translation>Escuchar conexiones JSON-RPC en &lt;puerto&gt; (por defecto: 33111)</translation>
    </message>
    <message>
        <source>Allow JSON-RPC connections from specified IP address</source>
        <translation>Permitir conexiones JSON-RPC desde la dirección IP indicada</translation>
    </message>
    <message>
        <source>Send commands to node running on &lt;ip&gt; (default: 127.0.0.1)</source>
        <translation>Enviar órdenes al nodo que se ejecuta en &lt;ip&gt; (por defecto: 127.0.0.1)</translation>
    </message>
    <message>
        <source>Execute command when the best block changes (%s in cmd is replaced by block hash)</source>
        <translation>Ejecutar una orden cuando cambie el mejor bloque (%s en cmd se sustituye por el hash del bloque)</translation>
    </message>
    <message>
        <source>Upgrade wallet to latest format</source>
        <translation>Actualizar el monedero al formato más reciente</translation>
    </message>
    <message>
        <source>Set key pool size to &lt;n&gt; (default: 100)</source>
        <translation>Tamaño de la reserva de claves: &lt;n&gt; (por defecto: 100)</translation>
    </message>
    <message>
        <source>Rescan the block chain for missing wallet transactions</source>
        <translation>Volver a examinar la cadena de bloques en busca de transacciones del monedero que falten</translation>
    </message>
    <message>
        <source>How many blocks to check at startup (default: 2500, 0 = all)</source>
        <translation>Cuántos bloques comprobar al arrancar (por defecto: 2500, 0 = todos)</translation>
    </message>
    <message>
        <source>How thorough the block verification is (0-6, default: 1)</source>
        <translation>Rigor de la verificación de bloques (0-6, por defecto: 1)</translation>
    </message>
    <message>
        <source>Imports blocks from external blk000?.dat file</source>
        <translation>Importa bloques de un archivo externo blk000?.dat</translation>
    </message>
    <message>
        <source>This help message</source>
        <translation>Este mensaje de ayuda</translation>
    </message>
    <message>
        <source>Use OpenSSL (https) for JSON-RPC connections</source>
        <translation>Usar OpenSSL (https) para las conexiones JSON-RPC</translation>
    </message>
    <message>
        <source>Server certificate file (default: server.cert)</source>
        <translation>Archivo de certificado del servidor (por defecto: server.cert)</translation>
    </message>
    <message>
        <source>Server private key (default: server.pem)</source>
        <translation>Clave privada del servidor (por defecto: server.pem)</translation>
    </message>
    <message>
        <source>Acceptable ciphers (default: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</source>
        <translation>Cifrados aceptados (por defecto: TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opciones:</translation>
    </message>
    <message>
        <source>
SSL options: (see the Talvern Wiki for SSL setup instructions)</source>
        <translation>
Opciones de SSL: (consulte el wiki de Talvern para configurar SSL)</translation>
    </message>
    <message>
        <source>Loading addresses...</source>
        <translation>Cargando direcciones...</translation>
    </message>
    <message>
        <source>Error: could not start node</source>
        <translation>Error: no se pudo arrancar el nodo</translation>
    </message>
    <message>
        <source>Cannot obtain a lock on data directory %s.  Solvenar is probably already running.</source>
        <translation>No se puede bloquear el directorio de datos %s.  Probablemente Solvenar ya se está ejecutando.</translation>
    </message>
    <message>
        <source>Done loading</source>
        <translation>Carga terminada</translation>
    </message>
    <message>
        <source>Solvenar</source>
        <translation>Solvenar</translation>
    </message>
    <message>
        <source>Unknown network specified in -onlynet: &apos;%s&apos;</source>
        <translation>Red desconocida indicada en -onlynet: «%s»</translation>
    </message>
    <message>
        <source>Invalid -proxy address: &apos;%s&apos;</source>
        <translation>Dirección -proxy no válida: «%s»</translation>
    </message>
    <message>
        <source>Invalid -tor address: &apos;%s&apos;</source>
        <translation>Dirección -tor no válida: «%s»</translation>
    </message>
    <message>
        <source>Cannot resolve -bind address: &apos;%s&apos;</source>
        <translation>No se puede resolver la dirección -bind: «%s»</translation>
    </message>
    <message>
        <source>Failed to listen on any port. Use -listen=0 if you want this.</source>
        <translation>No se pudo escuchar en ningún puerto. Use -listen=0 si es lo que desea.</translation>
    </message>
    <message>
        <source>Cannot resolve -externalip address: &apos;%s&apos;</source>
        <translation>No se puede resolver la dirección -externalip: «%s»</translation>
    </message>
    <message>
        <source>Unknown -socks proxy version requested: %i</source>
        <translation>Versión de proxy -socks solicitada desconocida: %i</translation>
    </message>
    <message>
        <source>Invalid amount for -paytxfee=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Importe no válido para -paytxfee=&lt;importe&gt;: «%s»</translation>
    </message>
    <message>
        <source>Warning: -paytxfee is set very high. This is the transaction fee you will pay if you send a transaction.</source>
        <translation>Aviso: -paytxfee tiene un valor muy alto. Es la comisión que pagará por cada transacción que envíe.</translation>
    </message>
    <message>
        <source>Invalid amount for -mininput=&lt;amount&gt;: &apos;%s&apos;</source>
        <translation>Importe no válido para -mininput=&lt;importe&gt;: «%s»</translation>
    </message>
    <message>
        <source>Warning: %d records of wallet.dat failed their check; the wallet may show wrong amounts.</source>
        <translation>Aviso: %d registros de wallet.dat no han superado su comprobación; el monedero puede mostrar importes erróneos.</translation>
    </message>
    <message>
        <source>Cannot downgrade wallet</source>
        <translation>No se puede volver a una versión anterior del monedero</translation>
    </message>
    <message>
        <source>Cannot initialize keypool</source>
        <translation>No se puede inicializar la reserva de claves</translation>
    </message>
    <message>
        <source>Cannot write default address</source>
        <translation>No se puede escribir la dirección por defecto</translation>
    </message>
    <message>
        <source>Rescanning...</source>
        <translation>Volviendo a examinar...</translation>
    </message>
    <message>
        <source>Loading wallet...</source>
        <translation>Cargando el monedero...</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet corrupted</source>
        <translation>Error al cargar wallet.dat: el monedero está dañado</translation>
    </message>
    <message>
        <source>Error loading wallet.dat: Wallet requires newer version of Solvenar</source>
        <translation>Error al cargar wallet.dat: el monedero necesita una versión más reciente de Solvenar</translation>
    </message>
    <message>
        <source>Wallet needed to be rewritten: restart Solvenar to complete</source>
        <translation>Hubo que reescribir el monedero: reinicie Solvenar para terminar</translation>
    </message>
    <message>
        <source>Error loading wallet.dat</source>
        <translation>Error al cargar wallet.dat</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer. Solvenar is probably already running.</source>
        <translation>No se puede vincular a %s en este ordenador. Probablemente Solvenar ya se está ejecutando.</translation>
    </message>
    <message>
        <source>Unable to bind to %s on this computer (bind returned error %d, %s)</source>
        <translation>No se puede vincular a %s en este ordenador (bind devolvió el error %d, %s)</translation>
    </message>
    <message>
        <source>Warning: Please check that your computer&apos;s date and time are correct.  If your clock is wrong Solvenar will not work properly.</source>
        <translation>Aviso: compruebe que la fecha y la hora de su ordenador son correctas.  Si su reloj va mal, Solvenar no funcionará correctamente.</translation>
    </message>
    <message>
        <source>You must set rpcpassword=&lt;password&gt; in the configuration file:
%s
If the file does not exist, create it with owner-readable-only file permissions.</source>
        <translation>Debe fijar rpcpassword=&lt;contraseña&gt; en el archivo de configuración:
%s
Si el archivo no existe, créelo con permisos de lectura solo para su propietario.</translation>
    </message>
    <message>
        <source>To use the %s option</source>
        <translation>Para usar la opción %s</translation>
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
        <translation>%s, debe fijar un rpcpassword en el archivo de configuración:
 %s
Se recomienda usar la siguiente contraseña aleatoria:
rpcuser=solvenarrpc
rpcpassword=%s
(no necesita recordar esta contraseña)
Si el archivo no existe, créelo con permisos de lectura solo para su propietario.
</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Invalid -rpcport: %s (the port must lie between 1 and 65535)</source>
        <translation>-rpcport no válido: %s (el puerto debe estar entre 1 y 65535)</translation>
    </message>
    <message>
        <source>An error occured while setting up the RPC port %i for listening: %s</source>
        <translation>Se produjo un error al preparar el puerto RPC %i para escuchar: %s</translation>
    </message>
    <message>
        <source>Error: Wallet locked, unable to create transaction  </source>
        <translation>Error: el monedero está bloqueado, no se puede crear la transacción  </translation>
    </message>
    <message>
        <source>Error: This transaction requires a transaction fee of at least %s because of its amount, complexity, or use of recently received funds  </source>
        <translation>Error: esta transacción requiere una comisión de al menos %s por su importe, su complejidad o el uso de fondos recibidos hace poco  </translation>
    </message>
    <message>
        <source>Error: Transaction creation failed  </source>
        <translation>Error: no se pudo crear la transacción  </translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Enviando...</translation>
    </message>
    <message>
        <source>Error: The transaction was rejected.  This might happen if some of the coins in your wallet were already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as spent here.</source>
        <translation>Error: la transacción ha sido rechazada.  Esto puede ocurrir si algunas monedas de su monedero ya se gastaron, por ejemplo si usó una copia de wallet.dat y las monedas se gastaron en la copia pero aquí no constan como gastadas.</translation>
    </message>
    <message>
        <source>Invalid amount</source>
        <translation>Importe no válido</translation>
    </message>
    <message>
        <source>Insufficient funds</source>
        <translation>Fondos insuficientes</translation>
    </message>
    <message>
        <source>Error: The transaction could not be written to the wallet file.</source>
        <translation>Error: no se pudo escribir la transacción en el archivo del monedero.</translation>
    </message>
</context>
</TS>
